/*
 * Starts a separate process that syncs a store file with a local test server, kills it during a
 * push, a pull or a mix of runs and writes, and then compares what is left. The fixture notes the
 * id of each change queued, its own 300 and those the child reports on its output. After a kill it
 * reads the ids still queued in the file and those the server received. The file is opened here
 * only while no child is running.
 */
#include "async.h"
#include "sync_test_data.h"

#include "data/db/app_database.h"
#include "test_server/test_server.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace tavrik;
using namespace std::chrono_literals;

namespace {

using Ids = std::set<std::string>;

// A window process syncing the store file against the local server, killed with SIGKILL at chosen
// moments. Whatever the moment, every change that was queued is still queued or reached the server.
class SyncKill : public testing::Test {
protected:
    // Fills the queue with 300 changes in one transaction and closes the store before any child
    // opens the same file.
    SyncKill()
    {
        server.start();
        user = server.createSignedInUser("ann@example.org", "Ann");
        db::AppDatabase store(path());
        test::await(store.run([](sql::Connection& c) {
            c.transaction([&] {
                for (int i = 0; i < 300; ++i)
                    test::enqueue(c, test::mutation("task", QStringLiteral("seed-%1").arg(i), "upsert",
                                                    QStringLiteral(R"({"list":"inbox","title":"seeded"})")));
            });
        }));
        for (int i = 0; i < 300; ++i)
            written.insert("seed-" + std::to_string(i));
        test::await(store.close());
    }
    ~SyncKill() override { server.stop(); }

    QString path() const { return m_dir.filePath(QStringLiteral("tavrik.db")); }

    void startChild(const QString& writePrefix = {})
    {
        m_child = std::make_unique<QProcess>();
        QStringList arguments{path(), QString::fromStdString(server.origin())};
        if (!writePrefix.isEmpty())
            arguments << writePrefix;
        m_child->start(QStringLiteral(TAVRIK_SYNC_CRASH_HELPER), arguments);
        ASSERT_TRUE(m_child->waitForStarted());
        // The tokens go through standard input, one per line, access before refresh.
        m_child->write(QByteArray::fromStdString(user.tokens.access + "\n" + user.tokens.refresh + "\n"));
        // The output is collected and not just searched, because lines about queued changes may
        // arrive together with "started" and are needed in killChild.
        ASSERT_TRUE(test::waitUntil(
            [&] { return m_output.append(m_child->readAllStandardOutput()).contains("started"); }, 20000));
    }

    // SIGKILL: nothing of the child's own shutdown runs.
    void killChild()
    {
        m_child->kill();
        // The process must be gone before its last output is read and before the store file is
        // opened again.
        ASSERT_TRUE(m_child->waitForFinished());
        m_output.append(m_child->readAllStandardOutput());
        for (const QByteArray& line : m_output.split('\n')) {
            if (line.startsWith("queued "))
                written.insert(line.mid(7).toStdString());
        }
        // Otherwise the old "started" would end the wait for the next child at once.
        m_output.clear();
        m_child.reset();
    }

    // Counts over the server's whole life, not per child, so a test with several rounds has to ask
    // for a growing number.
    bool waitForRequests(const char* method, int count)
    {
        return test::waitUntil(
            [&] {
                int seen = 0;
                for (const auto& request : server.requests())
                    seen += request.method == method && request.path.ends_with("/sync/");
                return seen >= count;
            },
            20000);
    }

    Ids queuedIds()
    {
        db::AppDatabase store(path());
        const auto [integrity, ids] = test::await(store.run([](sql::Connection& c) {
            Ids queued;
            for (const auto& row : c.select(QStringLiteral("SELECT entity_id FROM pending_mutations")))
                queued.insert(sql::textOf(row.at(0)).toStdString());
            return std::pair(sql::textOf(c.selectOne(QStringLiteral("PRAGMA integrity_check"))->at(0)),
                             queued);
        }));
        test::await(store.close());
        EXPECT_EQ(integrity, "ok");
        return ids;
    }

    // Being a set, it counts a change once even if it was pushed again after a kill.
    Ids pushedIds() const
    {
        Ids ids;
        for (const Json& change : server.pushedMutations())
            ids.insert(change["id"].get<std::string>());
        return ids;
    }

    // Every change written is either still queued or on the server.
    void expectNothingLost()
    {
        const Ids queued = queuedIds();
        const Ids pushed = pushedIds();
        std::vector<std::string> lost;
        for (const std::string& id : written) {
            if (!queued.contains(id) && !pushed.contains(id))
                lost.push_back(id);
        }
        // The message is built only when the check fails, so front() is never called on an empty
        // list.
        EXPECT_TRUE(lost.empty()) << lost.size() << " lost, the first " << lost.front();
    }

    testserver::TestServer server;
    testserver::SignedInUser user;
    Ids written;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_child;
    QByteArray m_output;
};

} // namespace

TEST_F(SyncKill, DuringThePushTheWholeQueueStays)
{
    // Far longer than the test runs, so the push is still unanswered when the child is killed and
    // no change may have left the queue.
    server.delayResponses(10min, {"/sync/", "POST"});
    startChild();
    ASSERT_TRUE(waitForRequests("POST", 1));
    killChild();
    EXPECT_EQ(queuedIds(), written);
}

TEST_F(SyncKill, DuringThePullThePushedChangesAreOnTheServer)
{
    // Holds back the pull alone. Once its request is seen, the push has been answered, and the
    // queue must already be empty.
    server.delayResponses(10min, {"/sync/", "GET"});
    startChild();
    ASSERT_TRUE(waitForRequests("GET", 1));
    killChild();
    EXPECT_EQ(pushedIds(), written);
    EXPECT_TRUE(queuedIds().empty());
}

TEST_F(SyncKill, AtAnyMomentOfRunsAndWritesNothingIsLost)
{
    int round = 0;
    // Totals across all rounds: the children get 3, 5, 6 and 7 further pushes before they are
    // killed. Store and server carry over, so each round starts from what the last kill left.
    for (const int requests : {3, 8, 14, 21}) {
        SCOPED_TRACE(requests);
        // A prefix of its own per round keeps the new ids apart from those of earlier rounds.
        startChild(QStringLiteral("round%1-").arg(++round));
        ASSERT_TRUE(waitForRequests("POST", requests));
        killChild();
        expectNothingLost();
    }
    // Without an id beyond the 300 seeded ones, the rounds would have tested no writing during a
    // sync.
    EXPECT_GT(written.size(), 300u) << "the child wrote while it synced";
}
