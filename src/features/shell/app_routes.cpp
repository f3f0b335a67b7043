#include "features/shell/app_routes.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "core/theme/platform_brightness.h"
#include "features/app_menu/help_dialog.h"
#include "features/appearance/appearance_page.h"
#include "features/archive/archive_screen.h"
#include "features/auth/login_screen.h"
#include "features/calendar/calendar_screen.h"
#include "features/lists/list_screen.h"
#include "features/lists/main_full_screen.h"
#include "features/notes/note_screen.h"
#include "features/people/department_screen.h"
#include "features/people/people_screen.h"
#include "features/projects/project_screen.h"
#include "features/projects/projects_screen.h"
#include "features/review/review_screen.h"
#include "features/search/search_screen.h"
#include "features/settings/settings_services.h"
#include "features/share_intake/share_screen.h"
#include "features/shell/app_shell.h"
#include "features/shell/onboarding_services.h"
#include "features/shell/not_found_page.h"
#include "features/shell/tavrik_app.h"
#include "features/task_actions/task_row_hooks_factory.h"
#include "features/task_screen/task_screen.h"
#include "features/voice/voice_sheet.h"
#include "platform/when_ended.h"

#include <QPointer>

#include <stdexcept>

namespace tavrik::ui {

namespace {

Brightness platformBrightnessOf(QWidget* widget)
{
    auto* app = widget ? qobject_cast<TavrikApp*>(widget->window()) : nullptr;
    return app ? app->platformBrightness().brightness() : Brightness::light;
}

SettingsHooks settingsHooks(AppServices& providers)
{
    return {
        .showAppearancePicker =
            [&providers](QWidget* over) {
                QPointer<QWidget> guard(over);
                showAppearancePicker(over->window(), providers,
                                     [guard] { return platformBrightnessOf(guard); });
            },
        .showHelp =
            [&providers](QWidget* over) {
                showHelpDialog(over->window(), providers.localizationProvider.read());
            },
    };
}

// The rows of a pushed page open their sheets and dialogs over the page stack, which outlives the page.
TaskRowHooks pageRowHooks(AppServices& providers)
{
    return taskRowHooks(providers, &providers.routerProvider.read());
}

} // namespace

std::vector<Route> appRoutes(AppServices& providers, std::function<LoginServices()> loginServices)
{
    std::vector<Route> routes;
    for (const QString& path : routePaths()) {
        PageBuilder build;
        if (path == u"/login") {
            build = [&providers, loginServices](const RouteMatch&) -> QWidget* {
                return new LoginScreen(loginServices(), providers.localizationProvider.read());
            };
        } else if (path == u"/") {
            build = [&providers](const RouteMatch&) -> QWidget* {
                return new AppShell(providers, [&providers](AppShell& shell) {
                    maybeShowOnboarding(onboardingServices(providers, shell));
                });
            };
        } else if (path == u"/list/:id") {
            build = [&providers](const RouteMatch& match) -> QWidget* {
                return new ListScreen(providers, pageRowHooks(providers),
                                      match.params.value(QStringLiteral("id")), false);
            };
        } else if (path == u"/main") {
            build = [&providers](const RouteMatch&) -> QWidget* {
                return new MainFullScreen(providers, pageRowHooks(providers));
            };
        } else if (path == u"/task/:id") {
            build = [&providers](const RouteMatch& match) -> QWidget* {
                return new TaskScreen(providers, match.params.value(QStringLiteral("id")));
            };
        } else if (path == u"/note/:id" || path == u"/meeting/:id") {
            build = [&providers](const RouteMatch& match) -> QWidget* {
                return new NoteScreen(providers, match.params.value(QStringLiteral("id")), false);
            };
        } else if (path == u"/calendar") {
            build = [&providers](const RouteMatch&) -> QWidget* {
                return new CalendarScreen(providers, pageRowHooks(providers), false);
            };
        } else if (path == u"/review") {
            build = [&providers](const RouteMatch&) -> QWidget* {
                return new ReviewScreen(providers, pageRowHooks(providers));
            };
        } else if (path == u"/search") {
            build = [&providers](const RouteMatch&) -> QWidget* {
                return new SearchScreen(providers, pageRowHooks(providers));
            };
        } else if (path == u"/department/:id") {
            // Until the project-task editor exists, a task opens its project page.
            build = [&providers](const RouteMatch& match) -> QWidget* {
                return new DepartmentScreen(providers, match.params.value(QStringLiteral("id")), {});
            };
        } else if (path == u"/people") {
            build = [&providers](const RouteMatch&) -> QWidget* { return new PeopleScreen(providers); };
        } else if (path == u"/archive") {
            build = [&providers](const RouteMatch&) -> QWidget* { return new ArchiveScreen(providers); };
        } else if (path == u"/project/:id") {
            build = [&providers](const RouteMatch& match) -> QWidget* {
                return new ProjectScreen(providers, match.params.value(QStringLiteral("id")), false);
            };
        } else if (path == u"/projects") {
            build = [&providers](const RouteMatch&) -> QWidget* {
                return new ProjectsScreen(providers, false);
            };
        } else if (path == u"/share") {
            build = [&providers](const RouteMatch& match) -> QWidget* {
                if (match.extra.metaType() != QMetaType::fromType<SharePayload>())
                    return new NotFoundPage(providers);
                const auto openAudioImport = [&providers](QWidget* over, const AudioImport& import,
                                                          std::function<void()> closed) {
                    const VoiceTarget target{import.listId, import.isNote};
                    whenEnded(over, showAudioImportSheet(over, providers, target, import.path),
                              [closed = std::move(closed)](const QFuture<void>&) { closed(); });
                };
                return new ShareScreen(providers, match.extra.value<SharePayload>(), openAudioImport);
            };
        } else if (path == u"/settings") {
            build = [&providers](const RouteMatch&) -> QWidget* {
                return new SettingsScreen(settingsScreenServices(providers, settingsHooks(providers)),
                                          providers.localizationProvider.read());
            };
        } else {
            // Every route has its screen: a route added without one is a mistake the first start shows.
            throw std::logic_error("no screen for the route " + path.toStdString());
        }
        routes.push_back(Route{path, std::move(build)});
    }
    return routes;
}

} // namespace tavrik::ui
