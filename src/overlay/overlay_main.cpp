/*
 * Sets up the bubble's process in a fixed order: the claim on the profile folder, then the
 * brightness, the window, the page and the store watcher, and last the event loop. The locals of
 * overlayMain live until that loop returns and go in reverse order, so the store watcher ends
 * before the window it refers to. Each container the page asks for comes from one lambda, which
 * sets the sync guard before the providers are built from it.
 */
#include "overlay/overlay_main.h"

#include "core/theme/platform_brightness.h"
#include "core/window_bus.h"
#include "data/db/app_database.h"
#include "overlay/bubble_claim.h"
#include "overlay/desktop_floating_window.h"
#include "overlay/overlay_app.h"
#include "overlay/store_refresh.h"
#include "platform/instance/instance_socket.h"
#include "platform/instance/sync_turn.h"
#include "providers.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace tavrik::overlay {

void syncOnlyInTurn(ProviderOverrides& overrides, const QString& profileFolder)
{
    try {
        auto turn = std::make_shared<instance::SyncTurn>(instance::instanceLockPath(profileFolder),
                                                         instance::syncLockPath(profileFolder));
        // The function shares ownership of the turn, which therefore outlives this call, and asks
        // it anew each time instead of keeping the first answer.
        overrides.syncedElsewhere = [turn] { return !turn->isMine(); };
    } catch (const instance::InstanceError& error) {
        qWarning().noquote() << QString::fromLatin1(instance::SyncTurn::debugPrefix) +
                                    QString::fromUtf8(error.what());
    }
}

int overlayMain()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const BubbleClaim claim(folder);
    if (claim.elsewhere()) {
        qDebug().noquote() << QString::fromLatin1(BubbleClaim::debugPrefix) +
                                  QStringLiteral("the profile's bubble already runs");
        return 0;
    }
    ui::PortalBrightness brightness;
    DesktopFloatingWindow window;
    // The folder is captured by value because the page keeps this function to build later
    // containers with it.
    auto* app = new OverlayApp(
        [folder] {
            ProviderOverrides overrides;
            syncOnlyInTurn(overrides, folder);
            return std::make_unique<Providers>(std::move(overrides));
        },
        window, brightness);
    window.setContent(app);
    const StoreRefresh refresh(QDir(folder).filePath(QString::fromLatin1(db::AppDatabase::fileName)), window,
                               *app, ui::WindowBus::instance());
    return QApplication::exec();
}

bool startBubbleProgram(const QString& program)
{
    // True only says that the process was launched; it may still find the profile claimed and end
    // with 0.
    return QProcess::startDetached(program, {QString::fromLatin1(floatingBubbleArgument)});
}

} // namespace tavrik::overlay
