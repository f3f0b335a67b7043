/*
 * Shows the window, restoring it first if minimized, then raises and activates it.
 */
#include "windows/bring_to_front.h"

#include <QWidget>

namespace tavrik::windows {

void bringToFront(QWidget& window)
{
    if (window.isMinimized())
        window.showNormal();
    else
        window.show();
    window.raise();
    window.activateWindow();
}

} // namespace tavrik::windows
