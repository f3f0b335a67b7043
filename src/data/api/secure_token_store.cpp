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
    // Both asked for at once: the keyring answers them in turn, and the answer, which may come on the
    // keyring's thread, needs nothing of this object, which may be gone by then.
    QFuture<std::optional<QString>> access = m_store.read(key(accessKey));
    QFuture<std::optional<QString>> refresh = m_store.read(key(refreshKey));
    return access
        .then([refresh](std::optional<QString> accessToken) mutable {
            return refresh.then([accessToken](std::optional<QString> refreshToken) {
                return TokenPair{.access = accessToken, .refresh = refreshToken};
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
