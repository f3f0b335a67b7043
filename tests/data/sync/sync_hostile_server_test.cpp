/*
 * Runs the sync service against a local server that answers the pull too slowly, with too much, or
 * with a bad sequence number, and against a store that has no room left. The fixture starts with
 * sequence 7 stored and an answer carrying 8, so after a run the stored number tells whether the
 * pull was taken. Each test checks the state reported, that number and the count of tasks; two of
 * them then remove the obstacle and expect the next run to succeed.
 */
#include "async.h"
#include "fake_timers.h"
#include "local_http_server.h"
#include "memory_secure_store.h"
#include "row_count.h"
#include "sync_test_data.h"
#include "temp_store.h"
#include "trickled_answer.h"

#include "data/sync/sync_service.h"

#include <gtest/gtest.h>

using namespace tavrik;
using namespace std::chrono_literals;
using sync::SyncState;

namespace {

// A signed-in window whose server takes every change and answers the pull as the test says: at once,
// one byte at a time, or with an answer larger than a sync may bring. The client's timers run on a
// virtual clock.
class SyncHostileServer : public testing::Test {
protected:
    // Read by the server's handler at each pull, so a test picks the behaviour before it starts a
    // run.
    enum class Pull { fine, trickled, oversized };

    // The order matters: handlers are set before the server starts, the tokens are stored before
    // the client loads them, and the service is built on a client that is already signed in. The
    // wait at the end makes sure sequence 7 is in the store before a test begins.
    SyncHostileServer()
    {
        server.on("POST", "/api/v1/sync/", [](const auto&, auto& response) {
            test::LocalHttpServer::reply(response, 200, {{"results", Json::array()}});
        });
        server.on("GET", "/api/v1/sync/", [this](const auto&, httplib::Response& response) {
            // Handlers run on the server's own threads, which is why the choice is atomic. The
            // answer itself is not, so tests change it only between runs.
            switch (pull.load()) {
            case Pull::fine:
                test::LocalHttpServer::reply(response, 200, answer);
                return;
            case Pull::trickled:
                trickled.answer(response);
                return;
            case Pull::oversized:
                // Announces a length one byte past the limit but sends no body, so the client has
                // to refuse the answer by its announced length. The handler then stays blocked
                // until the server is released, and returning false ends the response.
                response.set_content_provider(api::ApiClient::maxSyncAnswerBytes + 1, "application/json",
                                              [this](size_t, size_t, httplib::DataSink&) {
                                                  server.waitForRelease();
                                                  return false;
                                              });
                return;
            }
        });
        server.start();
        secrets.set(QStringLiteral("access"), QStringLiteral("a1"));
        secrets.set(QStringLiteral("refresh"), QStringLiteral("r1"));
        client = std::make_unique<api::ApiClient>(api::ApiClient::Options{
            .serverUrl = server.origin(), .secureStore = &secrets, .timers = &timers});
        test::await(client->loadTokens());
        service = std::make_unique<sync::SyncService>(store.db(), *client, timers);
        store->setValue(QStringLiteral("sync_seq"), QStringLiteral("7")).waitForFinished();
    }
    // Releasing comes first because a handler may still be blocked in waitForRelease. The service
    // goes next, while the store, client and timers it was given still exist.
    ~SyncHostileServer() override
    {
        server.release();
        service.reset();
    }

    qint64 taskCount()
    {
        return store.sync([](sql::Connection& c) { return test::rowCount(c, QStringLiteral("tasks")); });
    }
    std::optional<QString> syncSeq()
    {
        return store.sync(
            [](sql::Connection& c) { return db::AppDatabase::getValue(c, QStringLiteral("sync_seq")); });
    }

    // Members are destroyed from the last to the first, so the service goes before the client, and
    // the client before the secrets and timers it holds pointers to. Keep this order when adding a
    // field.
    test::LocalHttpServer server;
    test::TrickledAnswer trickled;
    std::atomic<Pull> pull = Pull::fine;
    Json answer = test::emptyPullAnswer(8);
    test::FakeTimerFactory timers;
    test::MemorySecureStore secrets;
    test::TempStore store;
    std::unique_ptr<api::ApiClient> client;
    std::unique_ptr<sync::SyncService> service;
};

} // namespace

TEST_F(SyncHostileServer, APullTrickledByteByByteEndsTimedOutAtItsDeadlineAndTheNextRunGoesThrough)
{
    pull = Pull::trickled;
    const QFuture<void> run = service->sync();
    ASSERT_TRUE(trickled.stepUntil(
        timers, 20s, [&] { return run.isFinished(); }, 30min));
    // Compared for equality, so a run cut off before or after its total time limit fails here.
    EXPECT_EQ(timers.now(), api::ApiClient::Timeouts().sync.total);
    EXPECT_EQ(service->state(), SyncState::timedOut) << "the server answered, too slowly: it is not offline";
    EXPECT_EQ(service->lastError(), QStringLiteral("The request took too long to complete."));
    EXPECT_EQ(syncSeq(), "7");

    pull = Pull::fine;
    answer["task"] = Json::array({test::serverTask("t1", "l1", "After the trickle")});
    test::await(service->sync());
    EXPECT_EQ(service->state(), SyncState::synced);
    EXPECT_EQ(syncSeq(), "8");
    EXPECT_EQ(taskCount(), 1);
}

// The store may not grow past the pages it has, as on a full disk: the pull is undone whole and comes
// again once there is room.
TEST_F(SyncHostileServer, APullOntoAFullDiskSaysSoAndLosesNothing)
{
    // The titles alone come to 200 times 400, or 80,000 bytes. Rows can still use free space
    // inside existing pages, so the pull has to be far larger than that space.
    const std::string title(400, 'x');
    for (int i = 0; i < 200; ++i)
        answer["task"].push_back(test::serverTask(("t" + std::to_string(i)).c_str(), "l1", title.c_str()));
    store.sync([](sql::Connection& c) {
        const qint64 pages = c.selectOne(QStringLiteral("PRAGMA page_count"))->integer(0);
        // SQLite keeps this limit for the connection, not in the file, and reports the database as
        // full when a write needs another page.
        c.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    });
    test::await(service->sync());
    EXPECT_EQ(service->state(), SyncState::diskFull);
    ASSERT_TRUE(service->lastFailure());
    EXPECT_EQ(service->lastFailure()->kind, sync::SyncFailure::Kind::diskFull);
    EXPECT_EQ(syncSeq(), "7");
    EXPECT_EQ(taskCount(), 0);

    // Makes room again, after which the same 200 tasks must arrive in full.
    store.sync([](sql::Connection& c) { c.exec(QStringLiteral("PRAGMA max_page_count = 1073741823")); });
    test::await(service->sync());
    EXPECT_EQ(service->state(), SyncState::synced);
    EXPECT_EQ(syncSeq(), "8");
    EXPECT_EQ(taskCount(), 200);
}

TEST_F(SyncHostileServer, APullPastItsLimitIsRefusedWithItsReasonAndChangesNothing)
{
    pull = Pull::oversized;
    test::await(service->sync());
    EXPECT_EQ(service->state(), SyncState::serverError);
    ASSERT_TRUE(service->lastFailure());
    // The state is serverError for an unreadable answer too; only the kind tells the two apart.
    EXPECT_EQ(service->lastFailure()->kind, sync::SyncFailure::Kind::answerTooLarge);
    EXPECT_EQ(syncSeq(), "7");
    EXPECT_EQ(taskCount(), 0);
}

// A number of the wrong type would be stored as text that reads back as 0: every later pull would ask
// for the whole account again, and the answer would count as synced.
TEST_F(SyncHostileServer, APullWhoseSeqIsNotANumberIsToldAndChangesNothing)
{
    for (const Json& seq : {Json("9"), Json(nullptr), Json(-1), Json(9.5)}) {
        SCOPED_TRACE(seq.dump());
        // Built anew for each value, so nothing of the previous round is left in it.
        answer = test::emptyPullAnswer(0);
        answer["seq"] = seq;
        // A valid row, so its absence afterwards shows that the bad number alone kept the whole
        // answer out.
        answer["task"] = Json::array({test::serverTask("t1", "l1", "Never stored")});
        test::await(service->sync());
        EXPECT_EQ(service->state(), SyncState::serverError);
        ASSERT_TRUE(service->lastFailure());
        EXPECT_EQ(service->lastFailure()->kind, sync::SyncFailure::Kind::unreadableAnswer);
        EXPECT_TRUE(service->lastError().value_or(QString()).contains(QStringLiteral("\"seq\"")));
        EXPECT_EQ(syncSeq(), "7");
        EXPECT_EQ(taskCount(), 0);
    }
}
