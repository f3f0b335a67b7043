#pragma once

#include "async.h"
#include "fake_timers.h"
#include "memory_secure_store.h"
#include "sync_test_data.h"
#include "temp_store.h"

#include "data/api/api_client.h"
#include "data/sync/sync_service.h"
#include "test_server/test_server.h"

#include <gtest/gtest.h>

// A signed-in user's window over the local test server: the real client over HTTP on loopback, a
// store in a temporary folder, and timers (the client's time-outs included) on a virtual clock.
class SyncOverHttp : public testing::Test {
protected:
    SyncOverHttp()
    {
        server.start();
        user = server.createSignedInUser("ann@example.org", "Ann");
        secrets.set(QStringLiteral("access"), QString::fromStdString(user.tokens.access));
        secrets.set(QStringLiteral("refresh"), QString::fromStdString(user.tokens.refresh));
        client = std::make_unique<tavrik::api::ApiClient>(
            tavrik::api::ApiClient::Options{.serverUrl = QString::fromStdString(server.origin()),
                                            .secureStore = &secrets,
                                            .timers = &timers});
        tavrik::test::await(client->loadTokens());
        service = std::make_unique<tavrik::sync::SyncService>(store.db(), *client, timers);
    }
    ~SyncOverHttp() override
    {
        service.reset();
        // Closing the client's connections first spares the server waiting out their keep-alive.
        client.reset();
        tavrik::test::drainEvents();
        server.stop();
    }

    void queueTask(const QString& id, const QString& title = QStringLiteral("Buy milk"))
    {
        const QString data = tavrik::dumpJson(tavrik::Json{{"list", "inbox"}, {"title", title}});
        store.sync([id, data](tavrik::sql::Connection& c) {
            tavrik::test::enqueue(c, tavrik::test::mutation("task", id, "upsert", data));
        });
    }
    qint64 queueLength() { return store.sync(tavrik::test::queueLength); }
    void runOnce() { tavrik::test::await(service->sync()); }
    std::vector<std::string> pushedIds() const
    {
        std::vector<std::string> ids;
        for (const tavrik::Json& change : server.pushedMutations())
            ids.push_back(change["id"].get<std::string>());
        return ids;
    }

    tavrik::testserver::TestServer server;
    tavrik::testserver::SignedInUser user;
    tavrik::test::MemorySecureStore secrets;
    tavrik::test::FakeTimerFactory timers;
    tavrik::test::TempStore store;
    std::unique_ptr<tavrik::api::ApiClient> client;
    std::unique_ptr<tavrik::sync::SyncService> service;
};
