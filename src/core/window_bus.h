#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <map>

namespace tavrik::ui {

// The messages between the application's windows ("refresh", "session_lost", "show_main"). Every
// window registers once; a broadcast reaches every window but the sender, on a later turn of the event
// loop. A window that is gone or whose handler fails is skipped.
class WindowBus final {
public:
    using Handler = std::function<void(const QString& message, const QVariant& argument)>;

    static constexpr const char* refresh = "refresh";
    static constexpr const char* sessionLost = "session_lost";
    static constexpr const char* showMain = "show_main";

    static WindowBus& instance();

    int registerWindow(Handler handler);
    void unregisterWindow(int windowId);
    void broadcast(int senderId, const QString& message, const QVariant& argument = {});

private:
    void deliver(int windowId, const QString& message, const QVariant& argument);

    std::map<int, Handler> m_windows;
    int m_nextId = 1;
};

} // namespace tavrik::ui
