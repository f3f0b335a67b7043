#pragma once

class QApplication;
class QObject;

namespace tavrik::ui {

// Enter and the keypad's Enter press the focused push or tool button as Space does, in every window but
// dialogs, where Enter keeps pressing the default button, and menus. Check boxes, radio buttons and
// switches stay with Space. Installs its watch on the application once and returns it; the application
// owns it.
QObject* pressButtonsWithEnter(QApplication& app);

} // namespace tavrik::ui
