#pragma once

#include "async.h"
#include "local_http_server.h"
#include "memory_secure_store.h"

#include "data/api/api_client.h"

#include <gtest/gtest.h>

// A client over a local server and secure storage in memory. Tests register their routes, then call
// client(), which starts the server.
class ApiTestBase : public testing::Test {
protected:
    tavrik::api::ApiClient& client(tavrik::api::ApiClient::Options options = {})
    {
        if (!m_client) {
            server.start();
            if (options.serverUrl.isEmpty())
                options.serverUrl = server.origin();
            options.secureStore = &store;
            m_client = std::make_unique<tavrik::api::ApiClient>(std::move(options));
        }
        return *m_client;
    }

    // Stores a pair as an earlier sign-in would have, then loads it.
    void signIn(const QString& access, const QString& refresh)
    {
        store.set(QStringLiteral("access"), access);
        store.set(QStringLiteral("refresh"), refresh);
        tavrik::test::await(client().loadTokens());
        store.clearLog();
    }

    std::optional<QString> stored(const char* key) const { return store.value(QString::fromLatin1(key)); }

    tavrik::test::LocalHttpServer server;
    tavrik::test::MemorySecureStore store;

private:
    std::unique_ptr<tavrik::api::ApiClient> m_client;
};
