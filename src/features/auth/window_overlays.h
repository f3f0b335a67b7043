#pragma once

class QWidget;

namespace tavrik::ui {

// Closes every dialog, sheet and pop-up menu left open over the window, as if the user had cancelled
// each; what lies within keep stays. Nothing they held is saved.
void closeOverlaysOf(QWidget* window, const QWidget* keep);

} // namespace tavrik::ui
