#pragma once

#include "async.h"
#include "memory_secure_store.h"

#include "data/api/api_client.h"
#include "test_server/test_server.h"

namespace tavrik::test {

// The local test server on a loopback port of its own, one signed-in user, and the real client holding
// that user's tokens in secure storage kept in memory.
class ServerSession {
public:
    explicit ServerSession(TimerFactory* timers = nullptr)
    {
        server.start();
        user = server.createSignedInUser("ann@example.org", "Ann");
        secrets.set(QStringLiteral("access"), QString::fromStdString(user.tokens.access));
        secrets.set(QStringLiteral("refresh"), QString::fromStdString(user.tokens.refresh));
        client = std::make_unique<api::ApiClient>(api::ApiClient::Options{
            .serverUrl = QString::fromStdString(server.origin()), .secureStore = &secrets, .timers = timers});
        await(client->loadTokens());
    }
    ~ServerSession()
    {
        // Closing the client's connections first spares the server waiting out their keep-alive.
        client.reset();
        drainEvents();
        server.stop();
    }

    testserver::TestServer server;
    testserver::SignedInUser user;
    MemorySecureStore secrets;
    std::unique_ptr<api::ApiClient> client;
};

} // namespace tavrik::test
