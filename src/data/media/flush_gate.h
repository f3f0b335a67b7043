#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tavrik::media {

// Lets one holder at a time work on something shared by every window of the process, such as the
// upload queue of one database file. Every window has its own store and its own event loop, so a
// lock in the database cannot span the uploads in between; the windows share the process, so a
// process-wide turn per file can. Later arrivals wait in order instead of being turned away, so
// what they came for still happens, just after the holder before them.
class FlushGate : public std::enable_shared_from_this<FlushGate> {
public:
    // Held for as long as the turn lasts; releasing the last copy lets the next holder in.
    using Turn = std::shared_ptr<void>;

    // The one gate of the process for that key (a database file's canonical path).
    static std::shared_ptr<FlushGate> forKey(const QString& key);

    // Calls onTurn on the context's thread, never before the call returns. When the context is gone
    // by then, the turn passes on.
    void enter(QObject* context, std::function<void(Turn)> onTurn);

private:
    struct Waiter {
        QPointer<QObject> context;
        std::function<void(Turn)> onTurn;
    };

    void leave();
    void grant(Waiter waiter);

    std::mutex m_mutex;
    bool m_held = false;
    std::deque<Waiter> m_waiting;
};

} // namespace tavrik::media
