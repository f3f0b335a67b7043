// Push and pull of 10,000 rows over loopback against the local test server, with the real client, and the
// push against a stub server that takes every change at once. All report rows per second
// (items_per_second).
#include "async.h"
#include "server_session.h"

#include "data/sync/api_sync_endpoint.h"
#include "data/sync/sync_pull.h"
#include "data/sync/sync_push.h"

#include "support/quiet_wait.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tavrik;
using bench::wait;

namespace {

// Both mixes below add up to exactly this number. The rates are computed from it and the pull
// compares its stored rows with it, so a change to one count of a mix needs an opposite change
// elsewhere in it.
constexpr int rowCount = 10'000;

// How the 10,000 rows split across the entities, roughly as one busy account holds them.
const std::vector<std::pair<std::string, int>> pushMix = {
    {"task", 5300},    {"tasklist", 500},    {"tag", 200},         {"note", 1500},         {"project", 100},
    {"subtask", 1000}, {"taskcomment", 500}, {"projecttask", 700}, {"projectupdate", 200},
};
const std::vector<std::pair<std::string, int>> pullMix = {
    {"task", 4500},         {"tasklist", 500},     {"tag", 200},         {"note", 1500},
    {"project", 100},       {"subtask", 1000},     {"taskcomment", 500}, {"projecttask", 700},
    {"projectupdate", 200}, {"archiveentry", 300}, {"media", 300},       {"attachment", 200},
};

// The id of the first row of the entity in a mix.
std::string firstIdOf(const std::vector<std::pair<std::string, int>>& mix, const std::string& entity)
{
    // Rows are numbered from 0 straight through the mix, so the first number of an entity is the
    // sum of the counts before it. In pullMix the tasklists follow 4500 tasks and start at
    // row-4500. An entity that is not in the mix gives the total, row-10000, which is no row's id.
    int n = 0;
    for (const auto& [name, count] : mix) {
        if (name == entity)
            break;
        n += count;
    }
    return "row-" + std::to_string(n);
}

// A payload that the server accepts for the entity, the same keys the repository sends.
Json payloadOf(const std::string& entity, int n)
{
    const std::string title = "Row " + std::to_string(n) + " of the benchmark";
    // The parents list-1, task-1 and project-1 here and below are fixed names. The push sends them
    // as they are, while the pull benchmark replaces them with ids of rows it seeds.
    if (entity == "task")
        return {
            {"list", "list-1"},   {"title", title},        {"done", false}, {"position", n},
            {"color", "#3563e9"}, {"tags", Json::array()}, {"priority", 0}, {"scheduled_date", "2026-03-02"}};
    if (entity == "tasklist")
        return {{"name", title}, {"color", "#1fa06b"}, {"position", n}, {"space", "work"}};
    if (entity == "tag")
        return {{"name", title}};
    if (entity == "note")
        return {{"title", title},     {"body", "Some text of a note, a line or two long."},
                {"color", "#7c5cf0"}, {"space", "work"},
                {"kind", "note"},     {"attendees", Json::array()}};
    if (entity == "project")
        return {{"name", title}, {"start_date", "2026-03-01"}, {"status", "ongoing"}, {"color", "#e39a17"}};
    if (entity == "subtask")
        return {{"task", "task-1"}, {"title", title}, {"done", false}, {"position", n}};
    if (entity == "taskcomment")
        return {{"task", "task-1"}, {"text", title}};
    if (entity == "projecttask")
        return {{"project", "project-1"}, {"title", title}, {"position", n}, {"assignee_ids", "[]"}};
    if (entity == "projectupdate")
        return {{"project", "project-1"}, {"text", title}};
    if (entity == "archiveentry")
        return {{"date", "2026-03-01"}, {"title", title}, {"list_name", "Today"}};
    if (entity == "media")
        return {{"url", "/media/" + std::to_string(n) + ".m4a"}, {"kind", "audio"}, {"duration_ms", 4200}};
    // Whatever matched no branch above ends here, which in the two mixes is only the attachment. A
    // new entity added to a mix without its own branch would get this payload too.
    return {{"task", "task-1"}, {"kind", "link"}, {"url", "https://example.org/" + std::to_string(n)}};
}

// One signed-in window over a fresh store, and the server it talks to.
class Window {
public:
    Window() { endpoint = std::make_unique<sync::ApiSyncEndpoint>(*session.client); }
    ~Window()
    {
        // The store is closed while the endpoint and the session still stand; the endpoint goes
        // next, because it was built on the session's client.
        closeStore();
        endpoint.reset();
    }

    // Closes the previous store and deletes its directory, so a reference from an earlier call is
    // dead once this is called again.
    db::AppDatabase& freshStore()
    {
        closeStore();
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<db::AppDatabase>(m_dir->filePath(QStringLiteral("tavrik.db")));
        return *m_store;
    }

    // Must stay above server and user: they are references into it, and members are initialised in
    // the order they are declared.
    test::ServerSession session;
    testserver::TestServer& server = session.server;
    const testserver::SignedInUser& user = session.user;
    std::unique_ptr<sync::ApiSyncEndpoint> endpoint;

private:
    void closeStore()
    {
        // The close is awaited before the directory goes, since QTemporaryDir removes the database
        // file with it. On the first call there is no store yet and nothing to wait for.
        if (m_store)
            wait(m_store->close());
        m_store.reset();
        m_dir.reset();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::AppDatabase> m_store;
};

void fillQueue(db::AppDatabase& store, int round)
{
    wait(store.run([round](sql::Connection& c) {
        const QDateTime now = QDateTime::currentDateTime();
        // One transaction for the whole queue, so that filling it does not pay for a commit per
        // row.
        c.transaction([&] {
            int n = 0;
            for (const auto& [entity, count] : pushMix) {
                for (int i = 0; i < count; ++i, ++n) {
                    // The round is part of the id, so change 5299 of round 2 is r2-5299. The
                    // window keeps its server from round to round while the store is new, and
                    // repeated ids would turn later rounds into updates of rows the server already
                    // has.
                    const auto row = db::PendingMutationsCompanion::insert(
                        QString::fromStdString(entity), QStringLiteral("r%1-%2").arg(round).arg(n), "upsert",
                        dumpJson(payloadOf(entity, n)), now);
                    sql::insertColumns(c, db::PendingMutationsTable::info(), row.toColumns(),
                                       sql::InsertMode::Insert, row.describe());
                }
            }
        });
    }));
}

void BM_PushTenThousandQueuedChanges(benchmark::State& state)
{
    Window window;
    QObject context;
    int round = 0;
    // One round before the clock runs: the first one pays for growing the heap and opening connections.
    db::AppDatabase& warmUp = window.freshStore();
    fillQueue(warmUp, ++round);
    wait(sync::pushQueue(warmUp, *window.endpoint, &context));
    for (auto _ : state) {
        state.PauseTiming();
        db::AppDatabase& store = window.freshStore();
        fillQueue(store, ++round);
        state.ResumeTiming();

        // The only timed step: making the store, filling its queue and checking the outcome all
        // happen while the clock is paused.
        const auto conflicts = wait(sync::pushQueue(store, *window.endpoint, &context));

        state.PauseTiming();
        const qint64 left = wait(store.run([](sql::Connection& c) {
            return sql::integerOf(c.selectOne("SELECT COUNT(*) FROM pending_mutations")->at(0));
        }));
        // A push that left changes behind or met conflicts did less work than the rate claims, so
        // the run is reported as failed. SkipWithError does not leave the loop by itself, hence
        // the break.
        if (left != 0 || !conflicts.empty()) {
            state.SkipWithError("the push did not go through");
            break;
        }
        // The clock has to run again before the loop comes round, because the next round begins by
        // pausing it.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

// A server that takes every change at once: what the client alone reaches, without the local server's
// own writes. It reads the body as a server would and answers one accepted result per change.
class StubEndpoint final : public sync::SyncEndpoint {
public:
    bool isSignedIn() const override { return true; }
    QFuture<Answer> push(const QByteArray& body) override
    {
        const Json request = Json::parse(body.constData(), body.constData() + body.size());
        // Each result repeats the entity and id of its change, in the order of the request.
        auto answer = std::make_shared<Json>(Json{{"results", Json::array()}});
        for (const Json& mutation : request.at("mutations"))
            answer->at("results").push_back(
                {{"entity", mutation.at("entity")}, {"id", mutation.at("id")}, {"status", "ok"}});
        // The future is finished before it is returned, so no time goes into waiting for a
        // network.
        return QtFuture::makeReadyFuture<Answer>(std::move(answer));
    }
    QFuture<PullAnswer> pull(qint64) override
    {
        return QtFuture::makeReadyFuture<PullAnswer>(http::KeptBody::inMemory(QByteArrayLiteral("{}")));
    }
    QString describe(const std::exception_ptr&) const override { return {}; }
};

void BM_PushTenThousandQueuedChangesToStub(benchmark::State& state)
{
    QTemporaryDir dir;
    StubEndpoint endpoint;
    QObject context;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round gets its own file in the one directory, from tavrik-0.db on; the files stay
        // until the benchmark ends.
        auto store =
            std::make_unique<db::AppDatabase>(dir.filePath(QStringLiteral("tavrik-%1.db").arg(round)));
        fillQueue(*store, ++round);
        state.ResumeTiming();

        const auto conflicts = wait(sync::pushQueue(*store, endpoint, &context));

        state.PauseTiming();
        const qint64 left = wait(store->run([](sql::Connection& c) {
            return sql::integerOf(c.selectOne("SELECT COUNT(*) FROM pending_mutations")->at(0));
        }));
        // Closed while the clock is paused and before the check, so both the failing and the
        // normal path destroy a store that is already closed.
        wait(store->close());
        if (left != 0 || !conflicts.empty()) {
            state.SkipWithError("the push did not go through");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_PullAndApplyTenThousandRows(benchmark::State& state)
{
    Window window;
    QObject context;
    int n = 0;
    for (const auto& [entity, count] : pullMix) {
        for (int i = 0; i < count; ++i, ++n) {
            Json row = payloadOf(entity, n);
            row["id"] = "row-" + std::to_string(n);
            // Children hang under seeded rows, so that the server counts them as the user's.
            for (const char* key : {"list", "task", "project"}) {
                // The key list refers to the entity tasklist, while task and project are entity
                // names themselves. So list becomes row-4500, task row-0 and project row-6700.
                if (row.contains(key))
                    row[key] = firstIdOf(pullMix, key == std::string("list") ? "tasklist" : key);
            }
            row["created_at"] = "2026-03-01T08:00:00.000Z";
            row["updated_at"] = "2026-03-01T09:00:00.000Z";
            window.server.seedRow(window.user.id, entity, row);
        }
    }
    // An untimed pull first, as in the push; its store is dropped when the first round asks for a
    // fresh one.
    wait(sync::pullChanges(window.freshStore(), *window.endpoint, &context));
    for (auto _ : state) {
        state.PauseTiming();
        // A new store each round, since rows left from an earlier pull would satisfy the count
        // below even if this pull stored nothing.
        db::AppDatabase& store = window.freshStore();
        state.ResumeTiming();

        wait(sync::pullChanges(store, *window.endpoint, &context));

        state.PauseTiming();
        const qint64 stored = wait(store.run([](sql::Connection& c) {
            qint64 total = 0;
            for (const QString& table : db::AppDatabase::allTableNames()) {
                // The queue and the key-value table are left out, as they hold no pulled entities,
                // and the id pattern counts only rows seeded above.
                if (table != QLatin1String("pending_mutations") && table != QLatin1String("key_values"))
                    total += sql::integerOf(
                        c.selectOne(
                             QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE id LIKE 'row-%'").arg(table))
                            ->at(0));
            }
            return total;
        }));
        if (stored != rowCount) {
            state.SkipWithError(("stored " + std::to_string(stored) + " rows").c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

// Real time is what counts here, because wait sleeps in the event loop while other threads work,
// and the processor time of this thread would make the rate look far too high. The three seconds
// are of timed work, so with the paused setup a benchmark takes longer than that.
BENCHMARK(BM_PushTenThousandQueuedChanges)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_PushTenThousandQueuedChangesToStub)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_PullAndApplyTenThousandRows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace
