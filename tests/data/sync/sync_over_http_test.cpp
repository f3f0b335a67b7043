/*
 * Runs whole syncs against a local HTTP server and checks what they leave in the store, on the
 * server and in the service's state. A test queues changes or seeds server rows, sometimes sets a
 * fault, and calls sync(); the run pushes the queue, pulls what changed since the stored sequence
 * number, then reports through callbacks, state() and lastError(). Two rules are behind many of
 * the checks: a queued change leaves the queue once the server has answered for it, and the
 * sequence number moves with a pull that was applied.
 */
#include "sync_over_http_fixture.h"

#include "debug_log.h"

#include "data/media/pending_uploads.h"
#include "data/repository/repository.h"
#include "data/sync/api_sync_endpoint.h"
#include "data/sync/refused_changes.h"
#include "data/sync/sync_pull.h"

using namespace tavrik;
using namespace std::chrono_literals;
using sync::SyncState;
using testserver::FaultScope;

namespace {

// The last number limits the fault to one request. A scope without it, as in the 401 case below,
// goes on matching until clearFaults().
const FaultScope pushOnce{"/sync/", "POST", 1};
const FaultScope pullOnce{"/sync/", "GET", 1};

// Forwards to the real client and, as the push leaves, lets the test write to the store.
class WriteDuringPush final : public sync::SyncEndpoint {
public:
    WriteDuringPush(api::ApiClient& client, std::function<void()> write)
        : m_client(client)
        , m_write(std::move(write))
    {
    }
    bool isSignedIn() const override { return m_client.isSignedIn(); }
    QFuture<Answer> push(const QByteArray& body) override
    {
        // The order matters: the body is already built and handed to the client when the write
        // runs, so a change queued by it cannot be part of this push.
        QFuture<Answer> answer = m_client.push(body);
        // Taking the function out of the member leaves it empty, so a later push through this
        // endpoint writes nothing more.
        if (const auto write = std::exchange(m_write, nullptr))
            write();
        return answer;
    }
    QFuture<PullAnswer> pull(qint64 since) override { return m_client.pull(since); }
    QString describe(const std::exception_ptr& error) const override { return m_client.describe(error); }

private:
    sync::ApiSyncEndpoint m_client;
    std::function<void()> m_write;
};

} // namespace

TEST_F(SyncOverHttp, EveryFailureKeepsTheQueueAndTheNextRunSendsEverything)
{
    // An object stands where the answer should hold a list of tasks. That spoils the shape of the
    // whole answer, unlike a bad row inside a list, which is only set aside.
    Json brokenRow = test::emptyPullAnswer(99);
    brokenRow["task"] = Json{{"id", "t9"}};
    using Kind = sync::SyncFailure::Kind;
    // One row per way a run can fail. A failure of std::nullopt asks only that some failure is
    // recorded, without saying which; timesOut marks the case that needs the virtual clock moved.
    const struct {
        const char* name;
        std::function<void()> fault;
        bool timesOut;
        const char* error;
        // Offline only when the server could not be reached; an answer it gave is told as its error, and
        // one that it did not give in time as such.
        SyncState state;
        std::optional<sync::SyncFailure> failure;
    } cases[] = {
        {"server error",
         [&] {
             server.respondWith(503, {{"detail", "Down for maintenance"}}, pushOnce);
         },
         false, "Down for maintenance", SyncState::serverError,
         sync::SyncFailure{Kind::errorStatus, 503, QStringLiteral("Down for maintenance")}},
        {"bad request",
         [&] {
             server.respondWith(400, {{"mutations", {"This field is required."}}}, pushOnce);
         },
         false, "This field is required.", SyncState::serverError,
         sync::SyncFailure{Kind::errorStatus, 400, QStringLiteral("This field is required.")}},
        // Refreshed, repeated, and refused again.
        {"sign-in refused after a refresh",
         [&] {
             server.respondWith(401, {{"detail", "Not allowed"}}, {"/sync/", "POST"});
         },
         false, "Not allowed", SyncState::serverError,
         sync::SyncFailure{Kind::errorStatus, 401, QStringLiteral("Not allowed")}},
        {"dropped connection", [&] { server.dropConnections(pushOnce); }, false, "", SyncState::offline,
         sync::SyncFailure{Kind::unreachable}},
        {"captive portal page", [&] { server.respondWithHtml(pushOnce); }, false, "", SyncState::serverError,
         std::nullopt},
        {"answer of another shape",
         [&] {
             server.respondWith(200, {{"accepted", true}}, pushOnce);
         },
         false, "results", SyncState::serverError, sync::SyncFailure{Kind::unreadableAnswer}},
        {"time-out", [&] { server.delayResponses(10min, pushOnce); }, true, "", SyncState::timedOut,
         sync::SyncFailure{Kind::timedOut}},
        {"pull of another shape", [&] { server.respondWith(200, brokenRow, pullOnce); }, false,
         "\"task\" is not a list", SyncState::serverError, sync::SyncFailure{Kind::unreadableAnswer}},
    };
    // Gives each case a new id, task-1 to task-8, and at the end tells how many different changes
    // the server must have seen.
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        queueTask(QStringLiteral("task-%1").arg(++sent));
        // Measured afresh in each case, because a failed push leaves its changes behind: the first
        // case starts with one queued change, the second with two, and the pull case with all
        // eight.
        const qint64 queued = queueLength();
        const qint64 seq = store.sync(sync::readSyncSeq);
        const size_t pushedBefore = server.pushedMutations().size();
        const int requestsBefore = server.requestCount("/sync/");
        const int timersBefore = timers.starts();
        c.fault();

        // Not awaited at once, since in the time-out case the run cannot end before the clock is
        // advanced below.
        const QFuture<void> run = service->sync();
        if (c.timesOut) {
            // The server may hold the request before the client hears that it was sent. Time passes only
            // once the client has armed its receive time-out (after the request's deadline and its connect
            // time-out), or the connect time-out would end a request that did reach the server.
            ASSERT_TRUE(test::waitUntil([&] {
                return server.requestCount("/sync/") > requestsBefore && timers.starts() >= timersBefore + 3;
            }));
            // Far less than the 10 minutes the server holds its answer, so it is the client's
            // time-out that ends the run and not a late answer.
            timers.advance(31s);
            ASSERT_TRUE(test::waitUntil([&] { return run.isFinished(); }));
        }
        test::await(run);
        EXPECT_EQ(service->state(), c.state);
        ASSERT_TRUE(service->lastFailure());
        if (c.failure) {
            EXPECT_EQ(*service->lastFailure(), *c.failure);
        }
        // Holds for the 401 case as well: a request refused after a successful refresh is an error
        // of that request and does not end the session. Only a refused refresh does, as a later
        // test shows.
        EXPECT_TRUE(client->isSignedIn());
        ASSERT_TRUE(service->lastError());
        EXPECT_FALSE(service->lastError()->isEmpty());
        EXPECT_TRUE(service->lastError()->contains(QLatin1String(c.error)))
            << service->lastError()->toStdString();
        EXPECT_EQ(store.sync(sync::readSyncSeq), seq) << "nothing of a failed pull is applied";
        // The case is recognised by the start of its name, so renaming it changes which checks
        // run. Its fault hits the GET, after the POST has delivered the eight changes queued so
        // far.
        if (QLatin1String(c.name).startsWith(QLatin1String("pull"))) {
            EXPECT_EQ(queueLength(), 0) << "the push before it went through";
        } else {
            // Nothing is dropped and nothing is recorded as pushed, so the changes of the earlier
            // cases are still waiting next to this one.
            EXPECT_EQ(queueLength(), queued);
            EXPECT_EQ(server.pushedMutations().size(), pushedBefore);
        }
        // The 401 fault has no request limit and would otherwise also answer the pushes of the
        // cases after it.
        server.clearFaults();
    }

    // With the faults gone, one good run must also wipe the error text that the last failure left.
    runOnce();
    EXPECT_EQ(service->state(), SyncState::synced);
    EXPECT_EQ(service->lastError(), std::nullopt);
    EXPECT_EQ(queueLength(), 0);
    std::vector<std::string> ids = pushedIds();
    // Duplicates go first, or a change recorded twice could make up for one that never arrived and
    // the count would still be eight.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(ids.size(), size_t(sent)) << "every queued change reached the server";
}

TEST_F(SyncOverHttp, AChangeQueuedWhileThePushIsOnItsWayGoesOutNextRun)
{
    queueTask(QStringLiteral("before"));
    // The callback queues the second change through the fixture, into the same store that the
    // service below reads from.
    WriteDuringPush endpoint(
        *client, [this] { queueTask(QStringLiteral("during"), QStringLiteral("typed meanwhile")); });
    // A second service over the same store, because the fixture's own one talks to the plain
    // client. The fixture's service then does the follow-up run, so the change must be found in
    // the store and not in the memory of the first.
    sync::SyncService window(store.db(), endpoint, timers);
    test::await(window.sync());
    EXPECT_EQ(window.state(), SyncState::synced);
    // After the push, only the rows that were sent may leave the queue. Clearing the whole queue
    // on success would lose "during", which was added before the answer came.
    EXPECT_EQ(pushedIds(), std::vector<std::string>{"before"});
    EXPECT_EQ(queueLength(), 1);

    runOnce();
    EXPECT_EQ(pushedIds(), (std::vector<std::string>{"before", "during"}));
    // Checks the content too: the title typed during the first push is the one the server ends up
    // with.
    EXPECT_EQ(server.row("task", "during").value()["title"], "typed meanwhile");
    EXPECT_EQ(queueLength(), 0);
}

TEST_F(SyncOverHttp, ExpiredAccessTokensCostOneRefreshForEveryRequestInFlight)
{
    queueTask(QStringLiteral("a"));
    server.expireAccessTokens();
    std::vector<QFuture<Json>> others;
    // The run and the three me() calls are started without awaiting any of them, so they can meet
    // the expired token together. A refresh per refused request would show up as a count above
    // one.
    const QFuture<void> run = service->sync();
    for (int i = 0; i < 3; ++i)
        others.push_back(client->me());
    test::await(run);
    for (auto& other : others)
        EXPECT_EQ(test::await(other)["email"], "ann@example.org");
    EXPECT_EQ(service->state(), SyncState::synced);
    EXPECT_EQ(server.refreshCount(), 1);
    EXPECT_EQ(queueLength(), 0);
}

TEST_F(SyncOverHttp, ARefusedRefreshSignsOutOnceAndKeepsTheQueue)
{
    queueTask(QStringLiteral("a"));
    int lost = 0;
    service->onSessionLost = [&] { ++lost; };
    // Both steps are needed: the expired token makes the client ask for a refresh, and the refused
    // refresh is what ends the session.
    server.expireAccessTokens();
    server.refuseRefresh();
    runOnce();
    // Losing the session has its own state, apart from serverError and offline, and the queued
    // change stays for a later sign-in.
    EXPECT_EQ(service->state(), SyncState::error);
    EXPECT_TRUE(service->lastError());
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(client->isSignedIn());
    EXPECT_EQ(queueLength(), 1);

    // The second run is compared with the total over all paths, so a further refresh attempt would
    // be noticed as well as a push or a pull.
    const int requests = server.totalRequestCount();
    runOnce();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(server.totalRequestCount(), requests) << "signed out, nothing is sent";
}

TEST_F(SyncOverHttp, PushResultsAndPulledChangesRoundTrip)
{
    const qint64 other = server.createUser("bo@example.org", "Bo");
    // Newly assigned project tasks are found by comparing assignees with this stored id; without
    // it none would be reported.
    store->setValue(QStringLiteral("my_user_id"), QString::number(user.id)).waitForFinished();
    Json newer = test::serverTask("t-newer", "inbox", "Server title");
    // A date far ahead makes the server's row the newer one, so the edit queued below loses to it.
    newer["updated_at"] = "2030-01-01T00:00:00.000Z";
    server.seedRow(user.id, "task", newer);
    server.seedRow(user.id, "task", test::serverTask("t-gone", "inbox", "Deleted elsewhere"));
    // This first run stores t-gone, so that its deletion can be seen later, and moves the sequence
    // number off zero, since a first pull reports nothing as newly shared or assigned.
    runOnce();
    EXPECT_TRUE(service->conflicts().empty());
    ASSERT_TRUE(store.sync([](sql::Connection& c) { return sql::selectById<db::TasksTable>(c, "t-gone"); }));

    std::vector<sync::SharedItem> shared;
    std::vector<db::ProjectTask> assigned;
    service->onNewlyShared = [&](const std::vector<sync::SharedItem>& items) { shared = items; };
    service->onNewlyAssigned = [&](const std::vector<db::ProjectTask>& tasks) { assigned = tasks; };
    server.seedRow(other, "tasklist", test::serverTaskList("l-bo", "Groceries"));
    server.shareWith("list", "l-bo", user.id, "editor");
    server.seedRow(other, "project", test::serverProject("p-bo", "Launch"));
    server.shareWith("project", "p-bo", user.id, "viewer");
    Json review = test::serverProjectTask("pt-review", "p-bo", "Review copy");
    review["assignee_ids"] = Json::array({user.id});
    server.seedRow(other, "projecttask", review);
    server.seedDeletion("task", "t-gone");
    // Two ways for a change to fail: the first is older than the server's row, and the second has
    // an id the server does not accept, with a space and an exclamation mark.
    queueTask(QStringLiteral("t-newer"), QStringLiteral("Stale edit"));
    queueTask(QStringLiteral("bad id!"));
    runOnce();

    EXPECT_EQ(service->state(), SyncState::synced);
    // The flag tells the two apart: false where the server's newer row won, true where the change
    // was refused. The text is the winning title or the reason.
    const std::vector<sync::SyncConflict> conflicts{{"Server title", false}, {"Invalid id.", true}};
    EXPECT_EQ(service->conflicts(), conflicts);
    EXPECT_FALSE(store.sync([](sql::Connection& c) { return sql::selectById<db::TasksTable>(c, "t-gone"); }));
    // Projects come before lists, although the list was seeded first.
    const std::vector<sync::SharedItem> expectedShared{{"project", "p-bo", "Launch", "Bo"},
                                                       {"list", "l-bo", "Groceries", "Bo"}};
    EXPECT_EQ(shared, expectedShared);
    ASSERT_EQ(assigned.size(), 1u);
    EXPECT_EQ(assigned[0].title, "Review copy");
    EXPECT_EQ(store.sync(sync::readSyncSeq), server.currentSeq());
}

// A viewer's comment: the server refuses it, and the store keeps why, so that it never looks sent; once
// the server has taken a change of it (here its deletion), the refusal goes.
TEST_F(SyncOverHttp, ARefusedChangeIsKeptWithItsReasonUntilTheServerTakesOneOfItsChanges)
{
    const qint64 olga = server.createUser("olga@example.org", "Olga");
    server.seedRow(olga, "tasklist", test::serverTaskList("l-olga", "Olga's plans"));
    server.seedRow(olga, "task", test::serverTask("t-olga", "l-olga", "Book the room"));
    server.shareWith("list", "l-olga", user.id, "viewer");
    // Brings the shared list and its task into the local store before the viewer comments on it.
    runOnce();
    repo::Repository repository(store.db());
    const db::TaskComment refused = test::await(repository.addComment(
        QStringLiteral("t-olga"), QStringLiteral("Seen, thanks"), QStringLiteral("Ana")));
    // The user's own list gives the same push a comment that the server accepts, so the checks
    // below show that a refusal sticks to one change and not to its whole batch.
    const db::TaskList mine = test::await(repository.createList(QStringLiteral("Errands")));
    const db::Task ownTask = test::await(repository.createTask(mine.id, QStringLiteral("Call Bo")));
    test::await(repository.addComment(ownTask.id, QStringLiteral("Done by Friday"), QStringLiteral("Ana")));
    const auto refusals = [&] {
        return store.sync(
            [](sql::Connection& c) { return sync::refusedChanges(c, QStringLiteral("taskcomment")); });
    };

    runOnce();
    EXPECT_EQ(service->conflicts(),
              (std::vector<sync::SyncConflict>{{QStringLiteral("You can only view this item."), true}}));
    // Keyed by the comment's id, and only the refused one is there; the accepted comment leaves no
    // entry.
    EXPECT_EQ(refusals(), (sync::Refusals{{refused.id, QStringLiteral("You can only view this item.")}}));
    EXPECT_EQ(queueLength(), 0);
    EXPECT_TRUE(store.sync([&](sql::Connection& c) {
        return sql::selectById<db::TaskCommentsTable>(c, refused.id).has_value();
    })) << "the user's text stays";

    runOnce();
    EXPECT_EQ(refusals().size(), 1u) << "a pull does not forget it";

    // The deletion is queued like any other change. Once the server takes it, the reason stored
    // for that id has nothing left to explain.
    test::await(repository.deleteComment(refused));
    runOnce();
    EXPECT_TRUE(refusals().isEmpty());
    // The stored value itself is gone, not just emptied, once the last refusal is removed.
    EXPECT_EQ(test::await(store->getValue(QString::fromLatin1(sync::refusedChangesKey))), std::nullopt);
}

TEST_F(SyncOverHttp, MalformedServerRowsAreSetAsideOnceAndLaterPullsGoOn)
{
    // Has to exist before the run, as it gathers the lines that are checked below.
    test::DebugLog log;
    Json stringTags = test::serverTask("t-tags", "inbox", "Tags as text");
    stringTags["tags"] = "work,home";
    Json hugePosition = test::serverTask("t-far", "inbox", "Far away");
    hugePosition["position"] = 1e300;
    server.seedRow(user.id, "task", stringTags);
    server.seedRow(user.id, "task", hugePosition);
    server.seedRow(user.id, "task", test::serverTask("t-fine", "inbox", "Fine"));

    runOnce();
    EXPECT_EQ(service->state(), SyncState::synced);
    EXPECT_EQ(service->lastError(), std::nullopt);
    EXPECT_EQ(service->setAsideRows(), 2);
    EXPECT_TRUE(store.sync([](sql::Connection& c) { return sql::selectById<db::TasksTable>(c, "t-fine"); }));
    // The number moves past the bad rows too. That is why the next pull does not bring them again.
    EXPECT_EQ(store.sync(sync::readSyncSeq), server.currentSeq());
    const QStringList lines = log.linesStartingWith(QStringLiteral("sync: set aside task "));
    ASSERT_EQ(lines.size(), 2) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(u"t-tags") && lines[0].contains(u"\"tags\" must be a list"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(u"t-far") && lines[1].contains(u"\"position\"")) << lines[1].toStdString();

    server.seedRow(user.id, "task", test::serverTask("t-later", "inbox", "Later"));
    runOnce();
    EXPECT_EQ(service->state(), SyncState::synced);
    // Still two from the first run: a later good pull neither adds to the count nor resets it. It
    // goes to zero when the user dismisses it.
    EXPECT_EQ(service->setAsideRows(), 2) << "the bad rows are not asked for again";
    EXPECT_TRUE(store.sync([](sql::Connection& c) { return sql::selectById<db::TasksTable>(c, "t-later"); }));
    service->dismissSetAsideRows();
    EXPECT_EQ(service->setAsideRows(), 0);
}

TEST_F(SyncOverHttp, AnUnreadableUploadQueueIsItsOwnErrorAndTheRunStillCounts)
{
    repo::Repository repository(store.db());
    media::PendingUploads uploads(store.db(), *client, repository);
    // The upload step hangs on the end of the run, and its future is what can turn a good sync
    // into an incomplete one. The then() drops the number flush() yields, since the hook returns a
    // future without a value.
    service->onSynced = [&] { return uploads.flush().then([](int) {}); };
    int broadcasts = 0;
    service->broadcastRefresh = [&] { ++broadcasts; };
    // Well-formed JSON, but not in a form that flush() can read as its queue.
    const QString unreadable = QStringLiteral(R"({"path":"/tmp/voice_1.m4a"})");
    store->setValue(QString::fromLatin1(media::PendingUploads::storageKey), unreadable).waitForFinished();
    server.seedRow(user.id, "task", test::serverTask("t-server", "inbox", "From the server"));
    queueTask(QStringLiteral("t-local"));

    runOnce();
    EXPECT_EQ(service->state(), SyncState::incomplete) << "not hidden behind \"Synced\"";
    ASSERT_TRUE(service->lastError());
    EXPECT_TRUE(service->lastError()->startsWith(QLatin1String("Voice recordings waiting for upload")))
        << service->lastError()->toStdString();
    // Other windows are told to refresh even though the upload step failed, because the pulled
    // rows are already in the store.
    EXPECT_EQ(broadcasts, 1);
    EXPECT_EQ(pushedIds(), std::vector<std::string>{"t-local"});
    EXPECT_EQ(queueLength(), 0);
    EXPECT_EQ(store.sync(sync::readSyncSeq), server.currentSeq());
    EXPECT_TRUE(
        store.sync([](sql::Connection& c) { return sql::selectById<db::TasksTable>(c, "t-server"); }));
    // The text is left exactly as it was, so the entry for the recording is not lost by failing to
    // read it.
    EXPECT_EQ(test::await(store->getValue(QString::fromLatin1(media::PendingUploads::storageKey))),
              unreadable);
    EXPECT_EQ(server.requestCount("/media/"), 0);

    // Other failures after the pull still count as the server being out of reach.
    service->onSynced = [] {
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::runtime_error("disk full")));
    };
    runOnce();
    EXPECT_EQ(service->state(), SyncState::offline);
}
