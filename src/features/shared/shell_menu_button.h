#pragma once

#include "features/shared/shell_icon_button.h"

#include <QPointer>

namespace tavrik::ui {

class AppShell;
class Localization;

// The main screen frame that is shown now, by which the menu button reaches the drawer; empty while
// no frame is mounted.
QPointer<AppShell>& shellScaffoldKey();

// The menu button at the leading end of every tab's top bar; it opens the drawer of the frame, and does
// nothing when no frame is mounted.
class ShellMenuButton final : public ShellIconButton {
    Q_OBJECT
public:
    explicit ShellMenuButton(Localization& localization, QWidget* parent = nullptr);
};

} // namespace tavrik::ui
