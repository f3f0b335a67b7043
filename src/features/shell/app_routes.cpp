#include "features/shell/app_routes.h"

#include "core/l10n/localization.h"
#include "features/auth/login_screen.h"
#include "features/settings/settings_services.h"
#include "features/shell/placeholder_pages.h"
#include "providers.h"

namespace tavrik::ui {

std::vector<Route> appRoutes(Providers& providers)
{
    std::vector<Route> routes;
    for (const QString& path : routePaths()) {
        PageBuilder build;
        if (path == u"/login") {
            build = [&providers](const RouteMatch&) -> QWidget* {
                return new LoginScreen(providers.loginServices(), providers.localizationProvider.read());
            };
        } else if (path == u"/") {
            build = [&providers](const RouteMatch&) -> QWidget* {
                return new MainPlaceholderPage(providers);
            };
        } else if (path == u"/settings") {
            build = [&providers](const RouteMatch&) -> QWidget* {
                return new SettingsScreen(settingsScreenServices(providers, {}),
                                          providers.localizationProvider.read());
            };
        } else {
            build = [](const RouteMatch& match) -> QWidget* { return new EmptyPage(match.pattern); };
        }
        routes.push_back(Route{path, std::move(build)});
    }
    return routes;
}

} // namespace tavrik::ui
