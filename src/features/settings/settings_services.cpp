#include "features/settings/settings_services.h"

#include "core/app_services.h"
#include "core/desktop_windows.h"
#include "data/api/api_client.h"
#include "data/db/app_database.h"
#include "data/domain/settings_actions.h"
#include "data/sync/sync_service.h"
#include "features/settings/sticky_pin_setting.h"

namespace tavrik::ui {

SettingsScreenServices settingsScreenServices(AppServices& providers, SettingsHooks hooks)
{
    SettingsScreenServices services;
    const domain::SettingsRef ref = providers.settingsRef();
    services.settings.settings = ref;
    if (DesktopWindows* desktop = providers.desktopProvider.value()) {
        QPointer<DesktopWindows> integration(desktop);
        services.settings.isLaunchAtStartup = [integration]() -> QFuture<bool> {
            if (!integration)
                return QtFuture::makeReadyFuture(false);
            return integration->isLaunchAtStartup();
        };
        services.settings.setLaunchAtStartup = [integration](bool enabled) -> QFuture<void> {
            if (!integration)
                return QtFuture::makeReadyFuture();
            return integration->setLaunchAtStartup(enabled);
        };
    }
    db::AppDatabase* database = &providers.databaseProvider.read();
    services.settings.stickyPinOnStart = [database] { return stickyPinOnStart(*database); };
    services.settings.setStickyPinOnStart = [database](bool on) {
        return setStickyPinOnStart(*database, on);
    };

    services.api = &providers.apiClientProvider.read();
    services.calendar.api = services.api;
    services.calendar.authorize = [&providers] { return providers.authorizeCalendar(); };
    services.calendar.scheduleSync = [&providers] { providers.syncServiceProvider.read().schedule(); };
    services.voices.api = services.api;
    services.voices.settings = ref;
    services.tags = ManageTagsController::servicesOf(providers);
    services.showAppearancePicker = std::move(hooks.showAppearancePicker);
    services.showHelp = std::move(hooks.showHelp);
    services.openReview = [&providers] { providers.routerProvider.read().push(QStringLiteral("/review")); };
    services.goBack = [&providers] {
        Router& router = providers.routerProvider.read();
        if (router.canPop())
            router.pop();
        else
            router.go(QStringLiteral("/"));
    };
    return services;
}

} // namespace tavrik::ui
