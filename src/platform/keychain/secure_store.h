#pragma once

#include <QFuture>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tavrik::keychain {

// Strings by key in the user's protected storage, shared by every window of the user.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    // Nothing when the key holds no value.
    virtual QFuture<std::optional<QString>> read(const QString& key) = 0;
    virtual QFuture<void> write(const QString& key, const QString& value) = 0;
    // Removing a key that holds nothing succeeds.
    virtual QFuture<void> remove(const QString& key) = 0;
};

class SecureStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tavrik::keychain
