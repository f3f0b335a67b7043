#pragma once

#include "platform/keychain/secure_store.h"

namespace tavrik::api {

struct TokenPair {
    std::optional<QString> access;
    std::optional<QString> refresh;
};

// The signed-in user's token pair in secure storage under "access" and "refresh".
class SecureTokenStore {
public:
    static constexpr const char* accessKey = "access";
    static constexpr const char* refreshKey = "refresh";

    explicit SecureTokenStore(keychain::SecureStore& store);

    // Asks for "access", then "refresh", both at once.
    QFuture<TokenPair> read();
    // Writes "access", then "refresh".
    QFuture<void> write(const QString& access, const QString& refresh);
    // Deletes "access", then "refresh".
    QFuture<void> remove();

private:
    keychain::SecureStore& m_store;
};

} // namespace tavrik::api
