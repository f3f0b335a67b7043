/*
 * Drives the sync service through whole runs against a fake server, a temporary store and timers
 * that move only when a test advances them. A test queues rows, starts a run directly or through a
 * timer, and then compares the requests the server recorded, the rows left in the queue and the
 * state the service reports. Replaceable push and pull answers bring in failures, conflicts and
 * new data, and held requests let a test act in the middle of a run.
 */
#include "fake_sync_endpoint.h"
#include "fake_timers.h"
#include "sync_test_data.h"
#include "temp_store.h"

#include "data/sync/sync_service.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tavrik;
using namespace std::chrono_literals;
using sync::SyncState;

namespace {

class SyncServiceTest : public testing::Test {
protected:
    SyncServiceTest()
    {
        // Connected before a test can start a run, so states records the whole sequence, and an
        // empty list proves that no change was announced.
        QObject::connect(&service, &sync::SyncService::stateChanged,
                         [this] { states.push_back(service.state()); });
        service.broadcastRefresh = [this] { ++broadcasts; };
    }

    void queue(const QString& id, const QString& data = QStringLiteral("{}"))
    {
        store.sync(
            [id, data](sql::Connection& c) { test::enqueue(c, test::mutation("task", id, "upsert", data)); });
    }
    qint64 queueLength() { return store.sync(test::queueLength); }
    void runOnce() { test::await(service.sync()); }
    // Lets the debounce or periodic timers fire, then waits for the run they started.
    void advance(std::chrono::milliseconds span)
    {
        // Advancing only starts a run, which then goes on asynchronously, so requests may be
        // counted only after isRunning is false again. If no timer was due the wait ends at once,
        // which lets tests show that nothing ran.
        timers.advance(span);
        ASSERT_TRUE(test::waitUntil([this] { return !service.isRunning(); }));
    }

    test::TempStore store;
    test::FakeSyncEndpoint server;
    test::FakeTimerFactory timers;
    // Built from the three members above, so it must stay declared after them: members are
    // initialised in the order of declaration and destroyed in reverse.
    sync::SyncService service{store.db(), server, timers};
    std::vector<SyncState> states;
    int broadcasts = 0;
};

// Throws in place of returning. The Json return type lets a lambda return this call and still fit
// the server's answer callbacks.
Json failWith(const char* message)
{
    throw std::runtime_error(message);
}

} // namespace

TEST_F(SyncServiceTest, WithoutASignInNothingHappens)
{
    server.signedIn = false;
    queue(QStringLiteral("a"));
    const QFuture<void> run = service.sync();
    EXPECT_TRUE(run.isFinished());
    // The finished future alone would not show that nothing was started, so pending events are
    // handled before the requests are counted.
    test::drainEvents();
    EXPECT_TRUE(server.pushed.empty());
    EXPECT_TRUE(server.pulledSince.empty());
    EXPECT_EQ(service.state(), SyncState::idle);
    EXPECT_FALSE(service.isRunning());
}

TEST_F(SyncServiceTest, NoRunStartsWhileAnotherProgramSyncsTheStore)
{
    bool elsewhere = true;
    // The lambda reads the flag by reference, so clearing it later changes the answer without
    // assigning the hook again. Both ways into a run, the direct call and the timer, are tried
    // while it is set.
    service.syncedElsewhere = [&] { return elsewhere; };
    queue(QStringLiteral("a"));
    runOnce();
    service.schedule();
    advance(sync::SyncService::defaultDelay);
    EXPECT_TRUE(server.pushed.empty());
    EXPECT_TRUE(server.pulledSince.empty());
    EXPECT_TRUE(states.empty());

    elsewhere = false;
    runOnce();
    EXPECT_EQ(server.pushed.size(), 1u) << "alone, it syncs";
    EXPECT_EQ(queueLength(), 0);
}

TEST_F(SyncServiceTest, ARunPushesThenPullsThenReportsSynced)
{
    queue(QStringLiteral("a"), QStringLiteral(R"({"title":"Milk"})"));
    // The pull must ask for changes since this stored number. The seq of the answer then replaces
    // it, which is 13 below.
    store->setValue(QStringLiteral("sync_seq"), QStringLiteral("12")).waitForFinished();
    bool syncedRan = false;
    service.onSynced = [&] {
        syncedRan = true;
        return QtFuture::makeReadyFuture();
    };

    runOnce();
    ASSERT_EQ(server.pushed.size(), 1u);
    EXPECT_EQ(server.pushed[0][0]["data"]["title"], "Milk");
    EXPECT_EQ(server.pulledSince, std::vector<qint64>{12});
    EXPECT_EQ(queueLength(), 0);
    EXPECT_EQ(store.sync(sync::readSyncSeq), 13);
    EXPECT_TRUE(syncedRan);
    EXPECT_EQ(states, (std::vector{SyncState::syncing, SyncState::synced}));
    EXPECT_EQ(broadcasts, 1);

    runOnce();
    EXPECT_EQ(server.pushed.size(), 1u) << "an empty queue makes no request";
    // The pull goes out even so, because changes from the server must arrive when there are no
    // local ones.
    EXPECT_EQ(server.pulledSince.size(), 2u);
}

TEST_F(SyncServiceTest, FailuresWhileSignedInKeepTheQueueAndTellWhetherTheServerAnswered)
{
    queue(QStringLiteral("a"));
    service.onSessionLost = [] { FAIL() << "still signed in"; };
    // A request that fails leaves the service offline, while an answer that arrives in the wrong
    // shape is a serverError. A null push or pull stands for a step that succeeds and is filled in
    // by the loop.
    const struct {
        const char* name;
        std::function<Json(const Json&)> push;
        std::function<Json(qint64)> pull;
        // Used as a flag: nonzero means that the queue keeps the length it had before the run,
        // zero that it is empty.
        qint64 queueAfter;
        const char* error;
        SyncState state;
    } cases[] = {
        {"transport error", [](const Json&) { return failWith("Connection refused"); }, nullptr, 1,
         "Connection refused", SyncState::offline},
        {"captive portal page", [](const Json&) { return Json("<html>Sign in to the Wi-Fi</html>"); },
         nullptr, 1, "malformed push answer", SyncState::serverError},
        {"pull fails after the push", nullptr, [](qint64) { return failWith("Gateway timeout"); }, 0,
         "Gateway timeout", SyncState::offline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept rows pile up over the cases, so the queue holds 2, 3 and then 4 rows before the
        // runs and its length has to be taken anew each time.
        queue(QStringLiteral("a"));
        const qint64 before = queueLength();
        server.answerPush = c.push ? c.push : [](const Json&) { return Json{{"results", Json::array()}}; };
        server.answerPull = c.pull ? c.pull : [](qint64 since) { return test::emptyPullAnswer(since + 1); };
        runOnce();
        EXPECT_EQ(service.state(), c.state);
        ASSERT_TRUE(service.lastError());
        EXPECT_TRUE(service.lastError()->contains(QLatin1String(c.error)))
            << service.lastError()->toStdString();
        // In the last case the push was accepted before the pull failed, so its rows are gone
        // although the run as a whole did not succeed.
        EXPECT_EQ(queueLength(), c.queueAfter ? before : 0);
    }
    EXPECT_EQ(broadcasts, 0);

    server.answerPush = [](const Json&) { return Json{{"results", Json::array()}}; };
    server.answerPull = [](qint64 since) { return test::emptyPullAnswer(since + 1); };
    runOnce();
    EXPECT_EQ(service.state(), SyncState::synced);
    // The error belongs to the latest run, and a successful one resets it.
    EXPECT_EQ(service.lastError(), std::nullopt);
}

TEST_F(SyncServiceTest, AFailedOnSyncedTurnsASuccessfulRunOffline)
{
    // The hook's future counts as part of the run: its exception sets the state and the error just
    // as a failed request does, although push and pull went through.
    service.onSynced = [] {
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::runtime_error("upload")));
    };
    runOnce();
    EXPECT_EQ(service.state(), SyncState::offline);
    EXPECT_EQ(service.lastError(), "upload");
}

TEST_F(SyncServiceTest, ALostSignInEndsInErrorAndIsReportedOnce)
{
    queue(QStringLiteral("a"));
    int lost = 0;
    service.onSessionLost = [&] { ++lost; };
    // The sign-in is gone before the exception is thrown, so the service finds itself signed out
    // when it handles the failure. That is what makes this an error with a call to onSessionLost,
    // and not the offline state of a plain failure.
    server.answerPush = [this](const Json&) {
        server.signedIn = false;
        return failWith("Token is invalid or expired");
    };
    runOnce();
    // This run stops before any request, so neither the pushes nor the reports grow, and the state
    // stays at error instead of returning to idle.
    runOnce();
    EXPECT_EQ(service.state(), SyncState::error);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(server.pushed.size(), 1u);
    EXPECT_EQ(queueLength(), 1);
}

TEST_F(SyncServiceTest, AChangeQueuedDuringThePushStaysForTheNextRun)
{
    queue(QStringLiteral("a"));
    server.holdRequests = true;
    const QFuture<void> run = service.sync();
    ASSERT_TRUE(test::waitUntil([&] { return server.held.size() == 1; }));
    // The batch was read before its request was held, so this row lies past the batch's lastSeq
    // and the delete after the answer leaves it alone.
    queue(QStringLiteral("b"), QStringLiteral(R"({"title":"typed meanwhile"})"));
    server.releaseOne();
    // The second held request is the run's pull, which needs a release of its own before the run
    // can end.
    ASSERT_TRUE(test::waitUntil([&] { return server.held.size() == 1; }));
    server.releaseOne();
    test::await(run);
    EXPECT_EQ(queueLength(), 1);

    server.holdRequests = false;
    runOnce();
    ASSERT_EQ(server.pushed.size(), 2u);
    // Comparing the push with an array made of its own first element shows that it holds exactly
    // one change; the next line tells which.
    EXPECT_EQ(server.pushed[1], Json::array({server.pushed[1][0]}));
    EXPECT_EQ(server.pushed[1][0]["id"], "b");
    EXPECT_EQ(queueLength(), 0);
}

TEST_F(SyncServiceTest, CallsDuringARunLeadToOneMoreRunHalfASecondAfterIt)
{
    server.holdRequests = true;
    const QFuture<void> run = service.sync();
    // Nothing is queued, so the one request held here is the pull.
    ASSERT_TRUE(test::waitUntil([&] { return server.held.size() == 1; }));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(service.sync().isFinished()) << "callers do not wait for the run in progress";
    server.releaseOne();
    test::await(run);
    EXPECT_EQ(server.pulledSince.size(), 1u);

    server.holdRequests = false;
    // The follow-up is due 500 ms after the run ended: none at 499 ms, one at 500 ms. The ten
    // quiet seconds after it show that the three calls were merged into one.
    advance(499ms);
    EXPECT_EQ(server.pulledSince.size(), 1u);
    advance(1ms);
    EXPECT_EQ(server.pulledSince.size(), 2u);
    advance(10s);
    EXPECT_EQ(server.pulledSince.size(), 2u);
}

TEST_F(SyncServiceTest, ScheduleDebouncesAndTheLaterDelayWins)
{
    service.schedule();
    advance(1500ms);
    // This call at 1.5 s moves the run from 2 s to 3.5 s. At 1500 + 1999 = 3499 ms it is still too
    // early, and one more millisecond starts it.
    service.schedule();
    advance(1999ms);
    EXPECT_TRUE(server.pulledSince.empty());
    advance(1ms);
    EXPECT_EQ(server.pulledSince.size(), 1u) << "one run, at 3.5 s";

    service.schedule();
    // The later call wins with a shorter delay too. The quiet 5 s that follow show that the
    // earlier two-second wait was dropped and did not fire as well.
    service.schedule(300ms);
    advance(300ms);
    EXPECT_EQ(server.pulledSince.size(), 2u);
    advance(5s);
    EXPECT_EQ(server.pulledSince.size(), 2u);
}

TEST_F(SyncServiceTest, PeriodicRunsEveryMinuteWithOneTimer)
{
    service.startPeriodic();
    advance(30s);
    // With a second timer beside the first, runs would come at 60 s and at 90 s, making two by the
    // next check instead of one.
    service.startPeriodic();
    EXPECT_EQ(timers.activeCount(), 1);
    advance(60s);
    EXPECT_EQ(server.pulledSince.size(), 1u);
    advance(60s);
    EXPECT_EQ(server.pulledSince.size(), 2u);
}

TEST_F(SyncServiceTest, ConflictsGatherAcrossRunsUntilDismissed)
{
    QSignalSpy changes(&service, &sync::SyncService::conflictsChanged);
    // Rejects whatever is pushed, so a run with one queued row brings one conflict.
    server.answerPush = [](const Json& mutations) {
        Json results = Json::array();
        for (const Json& change : mutations)
            results.push_back({{"status", "rejected"},
                               {"entity", change["entity"]},
                               {"id", change["id"]},
                               {"error", "read-only"}});
        return Json{{"results", results}};
    };
    queue(QStringLiteral("a"));
    runOnce();
    queue(QStringLiteral("b"));
    runOnce();
    EXPECT_EQ(service.conflicts().size(), 2u);
    EXPECT_EQ(service.conflicts()[0], (sync::SyncConflict{"read-only", true}));

    server.answerPull = [](qint64) { return failWith("offline"); };
    queue(QStringLiteral("c"));
    runOnce();
    EXPECT_EQ(service.state(), SyncState::offline);
    EXPECT_EQ(service.conflicts().size(), 3u) << "a failed pull keeps the push's conflicts";

    service.dismissConflicts();
    EXPECT_TRUE(service.conflicts().empty());
    queue(QStringLiteral("d"));
    runOnce();
    EXPECT_EQ(service.conflicts().size(), 1u);
    // Four pushes brought a conflict each, for a, b, c and d, and the dismissal is the fifth
    // change.
    EXPECT_EQ(changes.count(), 5);
}

TEST_F(SyncServiceTest, NewlyAssignedAndSharedAreHandedOverAfterTheAnswerIsStored)
{
    store->setValue(QStringLiteral("sync_seq"), QStringLiteral("3")).waitForFinished();
    // The pulled task names user 7 as its assignee, so this stored id has to match for the task to
    // count as newly assigned.
    store->setValue(QStringLiteral("my_user_id"), QStringLiteral("7")).waitForFinished();
    server.answerPull = [](qint64 since) {
        Json answer = test::emptyPullAnswer(since + 1);
        Json task = test::serverProjectTask("pt1", "p1", "Review");
        task["assignee_ids"] = Json::array({7});
        answer["projecttask"] = Json::array({task});
        Json list = test::serverTaskList("l1", "Shared");
        list["shared_role"] = "viewer";
        answer["tasklist"] = Json::array({list});
        return answer;
    };
    std::vector<QString> heard;
    service.onNewlyAssigned = [&](const std::vector<db::ProjectTask>& tasks) {
        heard.push_back(QStringLiteral("assigned ") + tasks.at(0).title);
        // Reading the row from inside the hook proves that it was stored first, so a handler may
        // look up what it is told about.
        EXPECT_TRUE(
            store.sync([](sql::Connection& c) { return sql::selectById<db::ProjectTasksTable>(c, "pt1"); }));
    };
    service.onNewlyShared = [&](const std::vector<sync::SharedItem>& items) {
        heard.push_back(QStringLiteral("shared ") + items.at(0).name);
    };
    runOnce();
    // The second answer carries the same task and list under a higher seq. Both are in the store
    // by now, so neither hook is called again.
    runOnce();
    EXPECT_EQ(heard, (std::vector<QString>{"assigned Review", "shared Shared"}));
}
