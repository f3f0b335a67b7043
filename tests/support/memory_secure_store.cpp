#include "memory_secure_store.h"

#include <QCoreApplication>
#include <QPromise>

namespace tavrik::test {
namespace {

template <class T, class Produce>
QFuture<T> later(Produce produce)
{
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
                promise->setException(std::current_exception());
            }
            promise->finish();
        },
        Qt::QueuedConnection);
    return promise->future();
}

keychain::SecureStoreError lockedError()
{
    return keychain::SecureStoreError("secure storage: locked");
}

} // namespace

QFuture<std::optional<QString>> MemorySecureStore::read(const QString& key)
{
    return later<std::optional<QString>>([this, key] {
        if (failing())
            throw lockedError();
        std::lock_guard lock(m_mutex);
        m_log.append(QStringLiteral("read ") + key);
        const auto found = m_values.find(key);
        return found == m_values.end() ? std::optional<QString>() : std::optional<QString>(found->second);
    });
}

QFuture<void> MemorySecureStore::write(const QString& key, const QString& value)
{
    return later<void>([this, key, value] {
        if (failing())
            throw lockedError();
        std::lock_guard lock(m_mutex);
        m_log.append(QStringLiteral("write ") + key);
        m_values[key] = value;
    });
}

QFuture<void> MemorySecureStore::remove(const QString& key)
{
    return later<void>([this, key] {
        if (failing())
            throw lockedError();
        std::lock_guard lock(m_mutex);
        m_log.append(QStringLiteral("remove ") + key);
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

void MemorySecureStore::setFailing(bool failing)
{
    std::lock_guard lock(m_mutex);
    m_failing = failing;
}

bool MemorySecureStore::failing() const
{
    std::lock_guard lock(m_mutex);
    return m_failing;
}

} // namespace tavrik::test
