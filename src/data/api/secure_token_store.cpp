#include "data/api/secure_token_store.h"

namespace tavrik::api {
namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

SecureTokenStore::SecureTokenStore(keychain::SecureStore& store)
    : m_store(store)
{
}

QFuture<TokenPair> SecureTokenStore::read()
{
    return m_store.read(key(accessKey))
        .then([this](std::optional<QString> access) {
            return m_store.read(key(refreshKey)).then([access](std::optional<QString> refresh) {
                return TokenPair{.access = access, .refresh = refresh};
            });
        })
        .unwrap();
}

QFuture<void> SecureTokenStore::write(const QString& access, const QString& refresh)
{
    return m_store.write(key(accessKey), access)
        .then([this, refresh] { return m_store.write(key(refreshKey), refresh); })
        .unwrap();
}

QFuture<void> SecureTokenStore::remove()
{
    return m_store.remove(key(accessKey)).then([this] { return m_store.remove(key(refreshKey)); }).unwrap();
}

} // namespace tavrik::api
