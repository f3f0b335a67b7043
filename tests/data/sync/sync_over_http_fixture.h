#pragma once

#include "async.h"
#include "fake_timers.h"
#include "server_session.h"
#include "sync_test_data.h"
#include "temp_store.h"

#include "data/sync/sync_service.h"

#include <gtest/gtest.h>

// A signed-in user's window over the local test server: the real client over HTTP on loopback, a
// store in a temporary folder, and timers (the client's time-outs included) on a virtual clock.
class SyncOverHttp : public testing::Test {
protected:
    SyncOverHttp() { service = std::make_unique<tavrik::sync::SyncService>(store.db(), *client, timers); }
    ~SyncOverHttp() override { service.reset(); }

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

    tavrik::test::FakeTimerFactory timers;
    tavrik::test::ServerSession session{&timers};
    tavrik::testserver::TestServer& server = session.server;
    const tavrik::testserver::SignedInUser& user = session.user;
    std::unique_ptr<tavrik::api::ApiClient>& client = session.client;
    tavrik::test::TempStore store;
    std::unique_ptr<tavrik::sync::SyncService> service;
};
