#include "overlay/overlay_main.h"

#include "core/theme/platform_brightness.h"
#include "core/window_bus.h"
#include "data/db/app_database.h"
#include "data/db/store_change_watcher.h"
#include "overlay/desktop_floating_window.h"
#include "overlay/overlay_app.h"
#include "platform/instance/single_instance.h"
#include "providers.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>

namespace tavrik::overlay {

void syncOnlyAlone(ProviderOverrides& overrides, const QString& profileFolder)
{
    try {
        overrides.syncedElsewhere = [lock = instance::instanceLockPath(profileFolder)] {
            return instance::SingleInstance::isHeld(lock);
        };
    } catch (const instance::InstanceError& error) {
        qWarning().noquote() << QString::fromLatin1(instance::SingleInstance::debugPrefix) +
                                    QString::fromUtf8(error.what());
    }
}

int overlayMain()
{
    ui::PortalBrightness brightness;
    DesktopFloatingWindow window;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Watched from the start, also on a first run that has not made the store yet.
    QDir().mkpath(folder);
    auto* app = new OverlayApp(
        [folder] {
            ProviderOverrides overrides;
            syncOnlyAlone(overrides, folder);
            return std::make_unique<Providers>(std::move(overrides));
        },
        window, brightness);
    window.setContent(app);
    // The main window's writes reach the bubble through the file they share.
    db::StoreChangeWatcher watcher(QDir(folder).filePath(QString::fromLatin1(db::AppDatabase::fileName)),
                                   QtTimerFactory::instance());
    QObject::connect(&watcher, &db::StoreChangeWatcher::changed, &window,
                     [&window] { window.passData(QStringLiteral("refresh")); });
    // A sign-out in the main window may land amid the bubble's own writing: the sign-in is checked after
    // every burst, not only after the bursts that refresh the panel.
    QObject::connect(&watcher, &db::StoreChangeWatcher::ownChanged, app, &OverlayApp::checkSession);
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
