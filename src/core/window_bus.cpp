/*
 * Passes messages between windows through the event loop: broadcast() queues one call per
 * receiver, and deliver() looks the window up again when that call runs.
 */
#include "core/window_bus.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

namespace tavrik::ui {

WindowBus& WindowBus::instance()
{
    static WindowBus bus;
    return bus;
}

int WindowBus::registerWindow(Handler handler)
{
    // Ids count up from 1 and are not reused, so a queued message cannot reach a later window.
    const int id = m_nextId++;
    m_windows.emplace(id, std::move(handler));
    return id;
}

void WindowBus::unregisterWindow(int windowId)
{
    m_windows.erase(windowId);
}

void WindowBus::broadcast(int senderId, const QString& message, const QVariant& argument)
{
    for (const auto& [id, handler] : m_windows) {
        if (id == senderId)
            continue;
        // Queued even on the same thread, so a handler that registers or unregisters does not
        // change the map during this loop.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, id = id, message, argument] { deliver(id, message, argument); }, Qt::QueuedConnection);
    }
}

void WindowBus::deliver(int windowId, const QString& message, const QVariant& argument)
{
    const auto found = m_windows.find(windowId);
    if (found == m_windows.end())
        return;
    try {
        found->second(message, argument);
    } catch (const std::exception& error) {
        qDebug().noquote() << "window message" << message << "not delivered:" << error.what();
    }
}

} // namespace tavrik::ui
