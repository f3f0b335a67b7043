#include "overlay/store_refresh.h"

#include "core/window_bus.h"
#include "overlay/floating_window.h"
#include "overlay/overlay_app.h"

namespace tavrik::overlay {

StoreRefresh::StoreRefresh(const QString& storePath, FloatingWindow& window, OverlayApp& app,
                           ui::WindowBus& bus, TimerFactory& timers, QObject* parent)
    : QObject(parent)
    , m_watcher(storePath, timers)
    , m_bus(bus)
    , m_listener(bus.registerWindow([this](const QString& message, const QVariant&) {
        if (message == QLatin1String(ui::WindowBus::refresh))
            m_watcher.skipOwnWrites();
    }))
{
    connect(&m_watcher, &db::StoreChangeWatcher::changed, &window,
            [&window] { window.passData(QString::fromLatin1(ui::WindowBus::refresh)); });
    // A sign-out in the main window may land amid the bubble's own writing: the sign-in is checked after
    // every burst, not only after the bursts that refresh the panel.
    connect(&m_watcher, &db::StoreChangeWatcher::ownChanged, &app, &OverlayApp::checkSession);
}

StoreRefresh::~StoreRefresh()
{
    m_bus.unregisterWindow(m_listener);
}

} // namespace tavrik::overlay
