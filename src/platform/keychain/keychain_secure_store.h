#pragma once

#include "platform/keychain/secure_store.h"

#include <QStringList>

namespace tavrik::keychain {

// The desktop's secret service through qtkeychain. There is deliberately no plaintext fallback: without a
// secret service every operation fails.
class KeychainSecureStore final : public SecureStore {
public:
    static constexpr const char* defaultService = "Tavrik";

    explicit KeychainSecureStore(QString service = QString::fromLatin1(defaultService));

    // Starts reading keys of a service now, before any store exists: the first read of each key takes
    // the answer on its way. A write or removal of a key drops what was read ahead of it.
    static void readAhead(const QStringList& keys,
                          const QString& service = QString::fromLatin1(defaultService));

    QFuture<std::optional<QString>> read(const QString& key) override;
    QFuture<void> write(const QString& key, const QString& value) override;
    QFuture<void> remove(const QString& key) override;

private:
    QString m_service;
};

} // namespace tavrik::keychain
