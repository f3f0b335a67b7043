#pragma once

class QWidget;

namespace tavrik::windows {

// Shows the window, from the tray or from the task bar too, in front of the others and with focus.
void bringToFront(QWidget& window);

} // namespace tavrik::windows
