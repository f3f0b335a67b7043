/*
 * Pairs each path from routePaths() with a function that builds its page. The chain of comparisons
 * runs once, while the table is made; a page and the services it needs are created later, whenever
 * its builder is called. The builders keep a reference to the AppServices, which must therefore
 * outlive the table. Paths with ":id" hand their page the value matched under "id". The helpers
 * above the table supply the hooks through which settings and task rows open their dialogs.
 */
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

// Brightness is read from the top-level window, if that is a TavrikApp. A null widget, or a widget
// in another kind of window, gives light.
Brightness platformBrightnessOf(QWidget* widget)
{
    auto* app = widget ? qobject_cast<TavrikApp*>(widget->window()) : nullptr;
    return app ? app->platformBrightness().brightness() : Brightness::light;
}

// Both hooks open their dialog over the top-level window of the widget they are given, so that
// widget must not be null.
SettingsHooks settingsHooks(AppServices& appServices)
{
    return {
        .showAppearancePicker =
            [&appServices](QWidget* over) {
                // The picker is handed a function that it can call after the settings page is
                // gone. The guard turns null then, and platformBrightnessOf answers light instead
                // of reading a deleted widget.
                QPointer<QWidget> guard(over);
                showAppearancePicker(over->window(), appServices,
                                     [guard] { return platformBrightnessOf(guard); });
            },
        .showHelp =
            [&appServices](QWidget* over) {
                showHelpDialog(over->window(), appServices.localizationProvider.read());
            },
    };
}

// The rows of a pushed page open their sheets and dialogs over the page stack, which outlives the page.
TaskRowHooks pageRowHooks(AppServices& appServices)
{
    return taskRowHooks(appServices, &appServices.routerProvider.read());
}

} // namespace

std::vector<Route> appRoutes(AppServices& appServices, std::function<LoginServices()> loginServices)
{
    std::vector<Route> routes;
    // Paths are compared as whole patterns, such as "/list/:id", and not as addresses like
    // "/list/5", so the order of the branches has no effect. The order of the table is that of
    // routePaths().
    for (const QString& path : routePaths()) {
        PageBuilder build;
        if (path == u"/login") {
            // loginServices is captured by copy, so the builder can call it long after appRoutes
            // has returned.
            build = [&appServices, loginServices](const RouteMatch&) -> QWidget* {
                return new LoginScreen(loginServices(), appServices.localizationProvider.read());
            };
        } else if (path == u"/") {
            build = [&appServices](const RouteMatch&) -> QWidget* {
                // The shell calls this function once, after it is first shown. It receives the
                // shell as an argument because no shell exists yet when the table is built.
                return new AppShell(appServices, [&appServices](AppShell& shell) {
                    maybeShowOnboarding(onboardingServices(appServices, shell));
                });
            };
        } else if (path == u"/list/:id") {
            build = [&appServices](const RouteMatch& match) -> QWidget* {
                // The last argument is false for a page of its own; the detail pane of the shell
                // builds the same screen with true. The note, project, projects and calendar
                // screens follow the same pattern.
                return new ListScreen(appServices, pageRowHooks(appServices),
                                      match.params.value(QStringLiteral("id")), false);
            };
        } else if (path == u"/main") {
            build = [&appServices](const RouteMatch&) -> QWidget* {
                return new MainFullScreen(appServices, pageRowHooks(appServices));
            };
        } else if (path == u"/task/:id") {
            build = [&appServices](const RouteMatch& match) -> QWidget* {
                return new TaskScreen(appServices, match.params.value(QStringLiteral("id")));
            };
        } else if (path == u"/note/:id" || path == u"/meeting/:id") {
            // Notes and meetings share one screen: "/note/7" and "/meeting/7" both build a
            // NoteScreen for id "7". The shell's detail pane treats the two kinds alike too.
            build = [&appServices](const RouteMatch& match) -> QWidget* {
                return new NoteScreen(appServices, match.params.value(QStringLiteral("id")), false);
            };
        } else if (path == u"/calendar") {
            build = [&appServices](const RouteMatch&) -> QWidget* {
                return new CalendarScreen(appServices, pageRowHooks(appServices), false);
            };
        } else if (path == u"/review") {
            build = [&appServices](const RouteMatch&) -> QWidget* {
                return new ReviewScreen(appServices, pageRowHooks(appServices));
            };
        } else if (path == u"/search") {
            build = [&appServices](const RouteMatch&) -> QWidget* {
                return new SearchScreen(appServices, pageRowHooks(appServices));
            };
        } else if (path == u"/department/:id") {
            // Until the project-task editor exists, a task opens its project page.
            build = [&appServices](const RouteMatch& match) -> QWidget* {
                return new DepartmentScreen(appServices, match.params.value(QStringLiteral("id")), {});
            };
        } else if (path == u"/people") {
            build = [&appServices](const RouteMatch&) -> QWidget* { return new PeopleScreen(appServices); };
        } else if (path == u"/archive") {
            build = [&appServices](const RouteMatch&) -> QWidget* { return new ArchiveScreen(appServices); };
        } else if (path == u"/project/:id") {
            build = [&appServices](const RouteMatch& match) -> QWidget* {
                return new ProjectScreen(appServices, match.params.value(QStringLiteral("id")), false);
            };
        } else if (path == u"/projects") {
            build = [&appServices](const RouteMatch&) -> QWidget* {
                return new ProjectsScreen(appServices, false);
            };
        } else if (path == u"/share") {
            build = [&appServices](const RouteMatch& match) -> QWidget* {
                // The type is checked before value<SharePayload>() is called, because on a variant
                // of another type that call would quietly give a default payload. Reaching
                // "/share" without a payload thus ends on the not-found page and not on an empty
                // share.
                if (match.extra.metaType() != QMetaType::fromType<SharePayload>())
                    return new NotFoundPage(appServices);
                const auto openAudioImport = [&appServices](QWidget* over, const AudioImport& import,
                                                            std::function<void()> closed) {
                    const VoiceTarget target{import.listId, import.isNote};
                    // The sheet's future is ignored, so closed learns that the sheet has ended but
                    // not how. It is moved into the inner function because openAudioImport returns
                    // while the sheet may still be open.
                    whenEnded(over, showAudioImportSheet(over, appServices, target, import.path),
                              [closed = std::move(closed)](const QFuture<void>&) { closed(); });
                };
                return new ShareScreen(appServices, match.extra.value<SharePayload>(), openAudioImport);
            };
        } else if (path == u"/settings") {
            build = [&appServices](const RouteMatch&) -> QWidget* {
                // The services and hooks are put together at each build, so no two settings pages
                // share a set.
                return new SettingsScreen(settingsScreenServices(appServices, settingsHooks(appServices)),
                                          appServices.localizationProvider.read());
            };
        } else {
            // Every route has its screen: a route added without one is a mistake the first start shows.
            throw std::logic_error("no screen for the route " + path.toStdString());
        }
        // build is declared anew in each pass of the loop, so it can be moved into the table
        // without affecting the next route.
        routes.push_back(Route{path, std::move(build)});
    }
    return routes;
}

} // namespace tavrik::ui
