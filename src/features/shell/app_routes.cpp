#include "features/shell/app_routes.h"

#include "core/l10n/localization.h"
#include "features/auth/login_screen.h"
#include "features/shell/app_shell.h"
#include "features/shell/onboarding.h"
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
                return new AppShell(providers, [&providers](AppShell& shell) {
                    maybeShowOnboarding(onboardingServices(providers, shell));
                });
            };
        } else {
            build = [&providers](const RouteMatch& match) -> QWidget* {
                return new RoutePlaceholderPage(
                    providers,
                    [pattern = match.pattern](const AppLocalizations& l10n) {
                        return routeTitle(pattern, l10n);
                    },
                    false);
            };
        }
        routes.push_back(Route{path, std::move(build)});
    }
    return routes;
}

} // namespace tavrik::ui
