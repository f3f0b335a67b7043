#pragma once

#include "features/settings/settings_screen.h"

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The dialogs of other screens that the settings open.
struct SettingsHooks {
    std::function<void(QWidget* over)> showAppearancePicker;
    std::function<void(QWidget* over)> showHelp;
};

// The settings screen's services from the window's container.
SettingsScreenServices settingsScreenServices(AppServices& appServices, SettingsHooks hooks);

} // namespace tavrik::ui
