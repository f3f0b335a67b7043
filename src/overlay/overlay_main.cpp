#include "overlay/overlay_main.h"

#include "core/theme/platform_brightness.h"
#include "core/window_bus.h"
#include "data/db/app_database.h"
#include "overlay/desktop_floating_window.h"
#include "overlay/overlay_app.h"
#include "overlay/store_change_watcher.h"
#include "providers.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

namespace tavrik::overlay {

int overlayMain()
{
    ui::PortalBrightness brightness;
    DesktopFloatingWindow window;
    auto* app = new OverlayApp([] { return std::make_unique<Providers>(); }, window, brightness);
    window.setContent(app);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Watched from the start, also on a first run that has not made the store yet.
    QDir().mkpath(folder);
    // The main window's writes reach the bubble through the file they share.
    StoreChangeWatcher watcher(QDir(folder).filePath(QString::fromLatin1(db::AppDatabase::fileName)),
                               QtTimerFactory::instance());
    QObject::connect(&watcher, &StoreChangeWatcher::changed, &window,
                     [&window] { window.passData(QStringLiteral("refresh")); });
    // A sign-out in the main window may land amid the bubble's own writing: the sign-in is checked after
    // every burst, not only after the bursts that refresh the panel.
    QObject::connect(&watcher, &StoreChangeWatcher::ownChanged, app, &OverlayApp::checkSession);
    // The bubble's own writes and syncs announce themselves on the bus of this process: a fresh panel
    // for them would only throw away what the user is typing.
    const int listener =
        ui::WindowBus::instance().registerWindow([&watcher](const QString& message, const QVariant&) {
            if (message == QLatin1String(ui::WindowBus::refresh))
                watcher.skipOwnWrites();
        });
    const int status = QApplication::exec();
    ui::WindowBus::instance().unregisterWindow(listener);
    return status;
}

} // namespace tavrik::overlay
