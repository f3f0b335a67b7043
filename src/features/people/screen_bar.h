#pragma once

class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace tavrik::ui {

// The bar of a pushed page: a back button that closes the page, the title, and room for actions.
struct ScreenBar {
    QWidget* bar;
    QHBoxLayout* row;
    QToolButton* back;
    QLabel* title;
};

ScreenBar makeScreenBar(QWidget* page);

} // namespace tavrik::ui
