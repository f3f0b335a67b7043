#pragma once

class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace tavrik::ui {

// The title row of the application's dialogs: the bold title taking the remaining width and a close
// button at the trailing end. The caller sets the texts, so they follow the interface language.
struct DialogTitleRow {
    QHBoxLayout* layout;
    QLabel* title;
    QToolButton* close;
};

DialogTitleRow makeDialogTitleRow(QWidget* dialog);

} // namespace tavrik::ui
