#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace tavrik::ui {

// The column of a bottom sheet's content under its bold, plain-text title.
QVBoxLayout* titledSheetColumn(QWidget* content, const QString& title);

} // namespace tavrik::ui
