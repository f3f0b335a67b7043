/*
 * Fills a table of callbacks through which the onboarding reaches the application's services and
 * the frame. Only the build number, the version name, the timers and the context are fixed while
 * the table is made; the callbacks do their lookups when called, so they see the settings and
 * language of that moment. They hold the services as a plain pointer, so the services must outlive
 * them, and the frame as a guarded one, which turns null when the frame is destroyed.
 */
#include "features/shell/onboarding_services.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "core/theme/platform_brightness.h"
#include "data/api/api_client.h"
#include "data/db/app_database.h"
#include "data/domain/settings_values.h"
#include "data/repository/repository.h"
#include "data/sync/sync_service.h"
#include "data/update/app_version.h"
#include "features/appearance/appearance_page.h"
#include "features/onboarding/intro_dialog.h"
#include "features/onboarding/release_notes.h"
#include "features/onboarding/release_notes_sheet.h"
#include "features/onboarding/sample_tasks.h"
#include "features/shell/app_shell.h"
#include "features/shell/tavrik_app.h"

#include <QPointer>

namespace tavrik::ui {

namespace {

// True only when none of the three tables has a row; LIMIT 1 ends each query at the first row
// found. The name goes in through arg because SQL cannot bind a table name as a parameter.
bool storeIsEmpty(sql::Connection& db)
{
    for (const char* table : {"tasks", "notes", "archive_entries"}) {
        if (db.selectOne(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(QLatin1String(table))))
            return false;
    }
    return true;
}

} // namespace

OnboardingServices onboardingServices(AppServices& appServices, AppShell& shell)
{
    AppServices* p = &appServices;
    QPointer<AppShell> frame(&shell);
    OnboardingServices services;
    services.profile = [p] { return p->profileProvider.future(); };
    services.showAppearancePicker = [p, frame] {
        // Asks for the brightness anew at each call instead of keeping one answer, and gives light
        // when the frame is gone or its window is not a TavrikApp.
        const auto platform = [frame] {
            auto* app = frame ? qobject_cast<TavrikApp*>(frame->window()) : nullptr;
            return app ? app->platformBrightness().brightness() : Brightness::light;
        };
        return showAppearancePicker(frame, *p, platform);
    };
    services.chosenAppearance = [p] {
        return Json{{"theme_mode", domain::nameOf(p->settings.themeMode()).toStdString()},
                    {"palette", p->settings.palette().toStdString()}};
    };
    services.mounted = [frame] { return !frame.isNull(); };
    // The very number the update check compares, so a build that an update brought shows its notes.
    services.buildNumber = int(update::runningBuild());
    services.getValue = [p](const QString& key) { return p->databaseProvider.read().getValue(key); };
    services.setValue = [p](const QString& key, const QString& value) {
        return p->databaseProvider.read().setValue(key, value);
    };
    services.syncing = [p] { return p->syncServiceProvider.read().state() == sync::SyncState::syncing; };
    services.timers = &appServices.timers();
    services.storeIsEmpty = [p] { return p->databaseProvider.read().run(&storeIsEmpty); };
    services.showIntro = [p, frame] { return showIntroDialog(frame, p->localizationProvider.read()); };
    services.createSampleTasks = [p] {
        const AppLocalizations& l10n = p->localizationProvider.read().l10n();
        return createSampleTasks(
            p->repositoryProvider.read(), p->clock(),
            {l10n.sampleTaskDone(), l10n.sampleTaskActions(), l10n.sampleTaskChecklist()},
            [p] { p->syncServiceProvider.read().schedule(std::chrono::milliseconds(500)); }, p);
    };
    // The build number is copied into the callback, since services is a local that ends with this
    // function.
    services.fetchReleaseNotes = [p, build = services.buildNumber] {
        return fetchReleaseNotes(p->apiClientProvider.read().baseUrl(), build, p, &p->timers());
    };
    services.versionName = update::runningVersion();
    services.showReleaseNotes = [p, frame](const QString& version, const QString& notes) {
        return showReleaseNotesSheet(frame, p->localizationProvider.read(), version, notes);
    };
    services.context = p;
    return services;
}

} // namespace tavrik::ui
