#pragma once

class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace tavrik::ui {

class Localization;

// The bar of a pushed page: a back button that closes the page, and room for the page's own parts.
struct BackBar {
    QWidget* bar;
    QHBoxLayout* row;
    QToolButton* back;
};
BackBar makeBackBar(QWidget* page);

// The bar of a pushed page with its title after the back button, and room for actions.
struct ScreenBar {
    QWidget* bar;
    QHBoxLayout* row;
    QToolButton* back;
    QLabel* title;
};
ScreenBar makeScreenBar(QWidget* page);

// The back button's tip, in the interface language as it changes.
void followBackToolTip(QToolButton* back, Localization& localization);

} // namespace tavrik::ui
