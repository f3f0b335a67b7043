#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace tavrik::ui {

// Sets a widget's text size in pixels (fractions rounded) and weight.
void setTextStyle(QWidget* widget, qreal pixelSize, QFont::Weight weight = QFont::Normal);
// Sets the colour of a widget's text.
void setTextColor(QWidget* widget, const QColor& color);

} // namespace tavrik::ui
