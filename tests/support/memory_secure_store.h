#pragma once

#include "platform/keychain/secure_store.h"

#include <QStringList>

#include <map>
#include <mutex>

namespace tavrik::test {

// Secure storage in memory. Results arrive on a later turn of the event loop, as the keychain's do. The
// direct accessors play another window of the same user; they may be called from any thread.
class MemorySecureStore final : public keychain::SecureStore {
public:
    QFuture<std::optional<QString>> read(const QString& key) override;
    QFuture<void> write(const QString& key, const QString& value) override;
    QFuture<void> remove(const QString& key) override;

    std::optional<QString> value(const QString& key) const;
    void set(const QString& key, const QString& value);
    void erase(const QString& key);
    // Operations in order, as "read access", "write refresh", "remove access".
    QStringList log() const;
    void clearLog();
    // How the secret service answers: every operation fails while it is unreachable or locked.
    enum class Outage { none, unreachable, locked };
    void setOutage(Outage outage);
    // The service restarted without the entries it held; it answers as before.
    void loseEntries();

private:
    // Throws the outage's error, if there is one.
    void answerOrFail() const;

    mutable std::mutex m_mutex;
    std::map<QString, QString> m_values;
    QStringList m_log;
    Outage m_outage = Outage::none;
};

} // namespace tavrik::test
