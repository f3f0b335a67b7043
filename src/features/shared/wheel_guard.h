#pragma once

class QWidget;

namespace tavrik::ui {

// A drop-down or spin box in a scrolled form: the wheel over it scrolls the form until the user has
// focused it (by click or Tab), and only then changes its value.
void takeWheelOnlyWhenFocused(QWidget* control);

} // namespace tavrik::ui
