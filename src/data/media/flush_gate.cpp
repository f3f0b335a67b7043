#include "data/media/flush_gate.h"

#include <map>

namespace tavrik::media {

std::shared_ptr<FlushGate> FlushGate::forKey(const QString& key)
{
    static std::mutex registryMutex;
    static std::map<QString, std::weak_ptr<FlushGate>> registry;
    std::lock_guard lock(registryMutex);
    std::weak_ptr<FlushGate>& slot = registry[key];
    std::shared_ptr<FlushGate> gate = slot.lock();
    if (!gate) {
        gate = std::make_shared<FlushGate>();
        slot = gate;
    }
    return gate;
}

void FlushGate::enter(QObject* context, std::function<void(Turn)> onTurn)
{
    Waiter waiter{context, std::move(onTurn)};
    {
        std::lock_guard lock(m_mutex);
        if (m_held) {
            m_waiting.push_back(std::move(waiter));
            return;
        }
        m_held = true;
    }
    grant(std::move(waiter));
}

void FlushGate::grant(Waiter waiter)
{
    // A call posted to a context that dies before it runs is dropped with its captures, turn included,
    // so a closed window never keeps the gate shut.
    Turn turn(nullptr, [self = shared_from_this()](void*) { self->leave(); });
    if (!waiter.context)
        return;
    QMetaObject::invokeMethod(
        waiter.context.data(), [onTurn = std::move(waiter.onTurn), turn]() { onTurn(turn); },
        Qt::QueuedConnection);
}

void FlushGate::leave()
{
    Waiter next;
    {
        std::lock_guard lock(m_mutex);
        if (m_waiting.empty()) {
            m_held = false;
            return;
        }
        next = std::move(m_waiting.front());
        m_waiting.pop_front();
    }
    grant(std::move(next));
}

} // namespace tavrik::media
