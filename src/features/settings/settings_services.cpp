/*
 * Fills the settings screen's services from the window's container, so that the screen works
 * through plain pointers and callbacks. Settings, server client and database are fetched once,
 * while the function runs; the router and the sync service are looked up again at each call.
 * Several callbacks hold references or pointers into the container, which therefore has to outlive
 * them.
 */
#include "features/settings/settings_services.h"

#include "core/app_services.h"
#include "core/desktop_windows.h"
#include "data/api/api_client.h"
#include "data/db/app_database.h"
#include "data/domain/settings_actions.h"
#include "data/sync/sync_service.h"
#include "features/settings/sticky_pin_setting.h"

namespace tavrik::ui {

SettingsScreenServices settingsScreenServices(AppServices& appServices, SettingsHooks hooks)
{
    SettingsScreenServices services;
    const domain::SettingsRef ref = appServices.settingsRef();
    services.settings.settings = ref;
    // Without a desktop integration both launch-at-startup callbacks stay unassigned, so a caller
    // has to test them before calling.
    if (DesktopWindows* desktop = appServices.desktopProvider.value()) {
        // The guarded pointer turns null once the object is destroyed. A late call then gets a
        // finished future, with false for the query, and does not touch a dangling pointer.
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
    db::AppDatabase* database = &appServices.databaseProvider.read();
    services.settings.stickyPinOnStart = [database] { return stickyPinOnStart(*database); };
    services.settings.setStickyPinOnStart = [database](bool on) {
        return setStickyPinOnStart(*database, on);
    };

    services.api = &appServices.apiClientProvider.read();
    services.calendar.api = services.api;
    services.calendar.authorize = [&appServices] { return appServices.authorizeCalendar(); };
    services.calendar.scheduleSync = [&appServices] { appServices.syncServiceProvider.read().schedule(); };
    services.voices.api = services.api;
    services.voices.settings = ref;
    services.tags = ManageTagsController::servicesOf(appServices);
    services.showAppearancePicker = std::move(hooks.showAppearancePicker);
    services.showHelp = std::move(hooks.showHelp);
    services.openReview = [&appServices] {
        appServices.routerProvider.read().push(QStringLiteral("/review"));
    };
    services.goBack = [&appServices] {
        // Opened as the first page, the settings have nothing below them to pop; going back then
        // leads to the root route.
        Router& router = appServices.routerProvider.read();
        if (router.canPop())
            router.pop();
        else
            router.go(QStringLiteral("/"));
    };
    return services;
}

} // namespace tavrik::ui
