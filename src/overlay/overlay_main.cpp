#include "overlay/overlay_main.h"

#include "core/theme/platform_brightness.h"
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
    auto* app = new OverlayApp(std::make_unique<Providers>(), window, brightness);
    Providers& providers = app->providers();
    window.setContent(app);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // The main window's writes reach the bubble through the file they share.
    StoreChangeWatcher watcher(QDir(folder).filePath(QString::fromLatin1(db::AppDatabase::fileName)),
                               providers.timers());
    QObject::connect(&watcher, &StoreChangeWatcher::changed, &window,
                     [&window] { window.passData(QStringLiteral("refresh")); });
    return QApplication::exec();
}

} // namespace tavrik::overlay
