#include "features/shell/app_start.h"

#include "core/app_services.h"
#include "data/api/api_client.h"
#include "data/db/app_database.h"
#include "data/domain/settings_actions.h"
#include "data/media/pending_uploads.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPromise>

namespace tavrik::ui {

StartSteps startStepsOf(AppServices& appServices, std::function<void(bool autostart)> runRootView)
{
    StartSteps steps;
    steps.loadTokens = [&appServices] { return appServices.apiClientProvider.read().loadTokens(); };
    steps.loadSettings = [&appServices] {
        return domain::loadSettings(appServices.settings, appServices.databaseProvider.read());
    };
    steps.readFirstScreen = [&appServices] {
        // The home's rows are read before the home is made: the store would otherwise wait for the
        // keyring, and the home for the store. The main list is a short read; its rows are the long one.
        auto asked = std::make_shared<QPromise<void>>();
        asked->start();
        appServices.mainListProvider.whenReady(&appServices, [&appServices, asked](const auto& mainList) {
            if (mainList.hasData() && *mainList.data)
                appServices.tasksOfListProvider((*mainList.data)->id).value();
            asked->finish();
        });
        return asked->future();
    };
    steps.tidyUp = [&appServices] {
        // Only what was written before this start: a recording begun meanwhile is no stray.
        appServices.pendingUploadsProvider.read()
            .removeStrayFiles(appServices.recordingsFolder(), QDateTime::currentDateTime())
            .onFailed([](const std::exception& error) {
                qDebug().noquote() << "recordings not tidied:" << error.what();
                return 0;
            });
    };
    steps.hasRefreshToken = [&appServices] { return appServices.apiClientProvider.read().isSignedIn(); };
    steps.setLoggedIn = [&appServices](bool loggedIn) { appServices.loggedInProvider.set(loggedIn); };
    steps.runRootView = std::move(runRootView);
    return steps;
}

QFuture<void> startMainWindow(const StartSteps& steps, const QStringList& arguments)
{
    QObject* context = QCoreApplication::instance();
    const bool autostart = arguments.contains(QStringLiteral("--autostart"));
    // Both at once: the keyring and the store answer from elsewhere, and the window waits for both.
    QFuture<void> tokens = steps.loadTokens();
    QFuture<void> settings =
        steps.loadSettings()
            .then(context,
                  [steps] {
                      if (steps.tidyUp)
                          steps.tidyUp();
                      return steps.readFirstScreen ? steps.readFirstScreen() : QtFuture::makeReadyFuture();
                  })
            .unwrap();
    return tokens.then(context, [settings] { return settings; }).unwrap().then(context, [steps, autostart] {
        steps.setLoggedIn(steps.hasRefreshToken());
        steps.runRootView(autostart);
    });
}

} // namespace tavrik::ui
