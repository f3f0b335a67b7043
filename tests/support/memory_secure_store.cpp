/*
 * Keeps the entries in a map and answers through futures that finish on a later turn of the
 * application's event loop. read(), write() and remove() hand their work to later(), which posts
 * it to the application's thread; the outage check, the log entry and the map access all happen
 * there. The direct accessors work at once, past the queue, the log and the outage. One mutex
 * guards all of the state.
 */
#include "memory_secure_store.h"

#include <QCoreApplication>
#include <QPromise>

namespace tavrik::test {
namespace {

template <class T, class Produce>
QFuture<T> later(Produce produce)
{
    // Shared because a QPromise cannot be copied, and both the queued call and the return below
    // need it.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [promise, produce = std::move(produce)] {
            try {
                if constexpr (std::is_void_v<T>)
                    produce();
                else
                    promise->addResult(produce());
            } catch (...) {
                // Carries a failure to whoever reads the future, rather than letting it escape
                // into the event loop.
                promise->setException(std::current_exception());
            }
            promise->finish();
        },
        Qt::QueuedConnection);
    // Blocking on this future in the application's thread would hang, as that thread's loop has to
    // finish it.
    return promise->future();
}

} // namespace

QFuture<std::optional<QString>> MemorySecureStore::read(const QString& key)
{
    // The key is copied but the store is not, so the store must still exist when the queued call
    // runs.
    return later<std::optional<QString>>([this, key] {
        // The outage that counts is the one at the time of running, not of the call. A failed
        // operation leaves no log entry. This must come before the lock, since it takes the same
        // mutex itself.
        answerOrFail();
        std::lock_guard lock(m_mutex);
        m_log.append(QStringLiteral("read ") + key);
        const auto found = m_values.find(key);
        return found == m_values.end() ? std::optional<QString>() : std::optional<QString>(found->second);
    });
}

QFuture<void> MemorySecureStore::write(const QString& key, const QString& value)
{
    return later<void>([this, key, value] {
        answerOrFail();
        std::lock_guard lock(m_mutex);
        m_log.append(QStringLiteral("write ") + key);
        m_values[key] = value;
    });
}

QFuture<void> MemorySecureStore::remove(const QString& key)
{
    return later<void>([this, key] {
        answerOrFail();
        std::lock_guard lock(m_mutex);
        m_log.append(QStringLiteral("remove ") + key);
        // Removing a key that is not there succeeds and is still logged.
        m_values.erase(key);
    });
}

std::optional<QString> MemorySecureStore::value(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_values.find(key);
    return found == m_values.end() ? std::nullopt : std::optional<QString>(found->second);
}

void MemorySecureStore::set(const QString& key, const QString& value)
{
    std::lock_guard lock(m_mutex);
    m_values[key] = value;
}

void MemorySecureStore::erase(const QString& key)
{
    std::lock_guard lock(m_mutex);
    m_values.erase(key);
}

QStringList MemorySecureStore::log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

void MemorySecureStore::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

void MemorySecureStore::setOutage(Outage outage)
{
    std::lock_guard lock(m_mutex);
    m_outage = outage;
}

void MemorySecureStore::loseEntries()
{
    std::lock_guard lock(m_mutex);
    // The log and the outage stay as they were.
    m_values.clear();
}

void MemorySecureStore::answerOrFail() const
{
    std::lock_guard lock(m_mutex);
    if (m_outage == Outage::unreachable)
        throw keychain::SecureStoreError("secure storage: The name org.freedesktop.secrets was not provided");
    if (m_outage == Outage::locked)
        throw keychain::SecureStoreError("secure storage: The collection is locked");
}

} // namespace tavrik::test
