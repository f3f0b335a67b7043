#pragma once

#include "data/db/store_change_watcher.h"
#include "platform/timers.h"

#include <QObject>

namespace tavrik::ui {
class WindowBus;
}

namespace tavrik::overlay {

class FloatingWindow;
class OverlayApp;

// Brings other programs' writes to the bubble, which shares only the store file with them: "refresh" is
// passed to the floating window after every burst of their writing, and the bubble looks whether its
// sign-in still holds after every burst, its own included. The bubble's own writes and syncs announce
// themselves on the window bus of this program, and refresh nothing.
class StoreRefresh final : public QObject {
    Q_OBJECT
public:
    StoreRefresh(const QString& storePath, FloatingWindow& window, OverlayApp& app, ui::WindowBus& bus,
                 TimerFactory& timers = QtTimerFactory::instance(), QObject* parent = nullptr);
    ~StoreRefresh() override;

private:
    db::StoreChangeWatcher m_watcher;
    ui::WindowBus& m_bus;
    int m_listener;
};

} // namespace tavrik::overlay
