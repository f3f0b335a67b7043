#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QPromise>

#include <functional>
#include <stdexcept>

namespace tavrik::test {

// Runs the event loop until the condition holds; false when it never did within the limit.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Waits for a future while the event loop keeps running, so continuations on this thread still fire.
template <class T>
T await(QFuture<T> future)
{
    // A future that never ends fails the test instead of blocking it for good.
    if (!waitUntil([&] { return future.isFinished(); }, 30000))
        throw std::runtime_error("the awaited work did not finish within 30 s");
    // A store posts its change signal before the job's result is set: deliver it now, so a live query
    // made after this call does not see the change arrive late.
    QCoreApplication::processEvents();
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// A future that has already finished.
inline QFuture<void> finished()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// Lets queued notifications (such as a store's change signal) arrive.
inline void drainEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace tavrik::test
