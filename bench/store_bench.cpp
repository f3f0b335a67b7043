// The local store against raw SQLite: a write with its queued change, a live query's latency over a
// large list, and bulk inserts (run with TZ set and unset: without it the zone is pinned as the
// application pins it, else every local time Qt converts would cost the C library a look at the zone file).
// Arguments of the write benchmarks: 1 = durable (as the application runs), 0 = synchronous=OFF, which leaves
// only the CPU cost and so shows the layer's own overhead.
#include "async.h"

#include "data/db/app_database.h"
#include "data/db/gen/tables.h"
#include "data/db/store_pragmas.h"
#include "platform/sql/local_zone.h"
#include "platform/sql/rows_live_query.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>

using namespace tavrik;

namespace {

using Clock = std::chrono::steady_clock;

// As the application's main does before any thread starts: without TZ, the system's zone file is named in
// it, so that the C library stops checking the file at every local time.
const bool zonePinned = [] {
    // Runs while the file's globals are initialised, in their order of declaration, so it comes
    // before t0, the first date made here. The variable exists only to make the call happen.
    sql::LocalZone::pinSystemZone();
    return true;
}();

// A fixed start gives the same rows in each run.
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'700'000'000);
const QString listId = QStringLiteral("list-1");

// Each task made a second after the last, as a real list's tasks differ in their times.
db::Task makeTask(qint64 n)
{
    const QDateTime made = t0.addSecs(n);
    // The id follows from n alone, so a number may be inserted only once into a file: n = 5 gives
    // "task-5" at position 5, five seconds after t0. Fields not named keep their defaults.
    return db::Task{.id = QStringLiteral("task-%1").arg(n),
                    .createdAt = made,
                    .updatedAt = made,
                    .listId = listId,
                    .title = QStringLiteral("Task number %1").arg(n),
                    .position = n,
                    .color = QStringLiteral("#3563e9")};
}

// A schema-ready file in a temporary folder, with the store's own pragmas.
struct BenchFile {
    QTemporaryDir dir;
    // Built from dir, so it must stay declared after it. The folder is removed with this object,
    // so connections to the file have to be closed before it goes.
    QString path = dir.filePath(QStringLiteral("tavrik.db"));

    explicit BenchFile(bool durable)
        : m_durable(durable)
    {
        db::AppDatabase store(path);
        // The value is not used; awaiting a read makes sure the store has been opened and has
        // answered before it is closed.
        test::await(store.getValue(QStringLiteral("warm-up")));
        test::await(store.close());
    }
    // Gives a new connection at each call. The synchronous setting belongs to a connection and not
    // to the file, so it has to be set here each time.
    std::unique_ptr<sql::Connection> open() const
    {
        auto db = sql::Connection::open(path);
        db::applyStorePragmas(*db);
        db->exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=%1;")
                     .arg(m_durable ? "FULL" : "OFF"));
        return db;
    }
    bool m_durable;
};

void writeThroughLayer(sql::Connection& db, qint64 n)
{
    // Both rows share one transaction, so a durable write pays for one commit and the task is
    // never stored without its queued change.
    db.transaction([&] {
        const db::Task task = makeTask(n);
        sql::insert<db::TasksTable>(db, task);
        // The payload is a bare "{}", so turning the task into JSON is not part of the measured
        // cost.
        const auto mutation = db::PendingMutationsCompanion::insert(
            QStringLiteral("task"), task.id, QStringLiteral("upsert"), QStringLiteral("{}"), t0);
        sql::insertColumns(db, db::PendingMutationsTable::info(), mutation.toColumns(),
                           sql::InsertMode::Insert, mutation.describe());
    });
}

void BM_TaskAndMutation_Layer(benchmark::State& state)
{
    BenchFile file(state.range(0) != 0);
    auto db = file.open();
    // Starts at 0 because the file is new for each run of the function, which keeps the ids
    // unique.
    qint64 n = 0;
    for (auto _ : state)
        writeThroughLayer(*db, n++);
    // One item is a task together with its queued change, so the rate counts pairs and not rows.
    state.SetItemsProcessed(state.iterations());
}

// The same, with the job handed to the store's worker and awaited, as the application does it.
void BM_TaskAndMutation_LayerOnWorker(benchmark::State& state)
{
    BenchFile file(state.range(0) != 0);
    // The opener refers to file, which is therefore declared first and outlives the store.
    sql::Database store([&file] { return file.open(); });
    qint64 n = 0;
    // Waiting for each job keeps one in flight at a time, so the difference from the direct
    // benchmark is the cost of the handover. The library's CPU time covers only the benchmark's
    // own thread, so the real time is the one to compare.
    for (auto _ : state)
        store.run([i = n++](sql::Connection& db) { writeThroughLayer(db, i); }).waitForFinished();
    store.close().waitForFinished();
    state.SetItemsProcessed(state.iterations());
}

// The same two rows through hand-written prepared statements: the floor that the layer is held against.
class RawWriter {
public:
    // Prepares the four statements once, so that later writes only bind and step. The connection
    // is borrowed and must outlive the writer.
    explicit RawWriter(sqlite3* db)
        : m_db(db)
    {
        // IMMEDIATE takes the write lock at the start instead of at the first insert.
        m_begin = prepare("BEGIN IMMEDIATE");
        m_commit = prepare("COMMIT");
        // The 14 placeholders are bound by number in insertTask, so a column added or moved here
        // has to be changed there too. Columns not named take the table's defaults.
        m_task = prepare(
            "INSERT INTO \"tasks\" (\"id\", \"created_at\", \"updated_at\", \"list_id\", \"title\", "
            "\"type\", \"transcript\", \"done\", \"is_recurring\", \"recurrence\", \"position\", "
            "\"color\", \"tag_ids\", \"priority\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        m_mutation =
            prepare("INSERT INTO \"pending_mutations\" (\"entity\", \"entity_id\", \"op\", \"data\", "
                    "\"updated_at\") VALUES (?, ?, ?, ?, ?)");
    }
    ~RawWriter()
    {
        // SQLite will not fully close a connection that still has statements, so the writer has to
        // go before its connection.
        for (sqlite3_stmt* s : {m_begin, m_commit, m_task, m_mutation})
            sqlite3_finalize(s);
    }

    // A task and its queued change in one transaction.
    void write(const db::Task& task)
    {
        run(m_begin);
        insertTask(task);
        const QByteArray id = task.id.toUtf8();
        text(m_mutation, 1, "task");
        text(m_mutation, 2, id);
        text(m_mutation, 3, "upsert");
        text(m_mutation, 4, "{}");
        sqlite3_bind_int64(m_mutation, 5, task.updatedAt.toSecsSinceEpoch());
        run(m_mutation);
        run(m_commit);
    }

    // These let a bulk load put many insertTask calls into one transaction, where write() commits
    // after each task.
    void begin() { run(m_begin); }
    void commit() { run(m_commit); }

    // Binds and runs the task's row but opens no transaction: outside begin() and commit() SQLite
    // would commit each row by itself. The conversions to UTF-8 and to whole seconds are made on
    // each call and so count in the measured time.
    void insertTask(const db::Task& task)
    {
        const QByteArray id = task.id.toUtf8();
        const QByteArray list = task.listId.toUtf8();
        const QByteArray title = task.title.toUtf8();
        const QByteArray type = task.type.toUtf8();
        const QByteArray transcript = task.transcript.toUtf8();
        const QByteArray recurrence = task.recurrence.toUtf8();
        const QByteArray color = task.color.toUtf8();
        const QByteArray tagIds = task.tagIds.toUtf8();
        const qint64 created = task.createdAt.toSecsSinceEpoch();
        const qint64 updated = task.updatedAt.toSecsSinceEpoch();
        text(m_task, 1, id);
        sqlite3_bind_int64(m_task, 2, created);
        sqlite3_bind_int64(m_task, 3, updated);
        text(m_task, 4, list);
        text(m_task, 5, title);
        text(m_task, 6, type);
        text(m_task, 7, transcript);
        sqlite3_bind_int64(m_task, 8, task.done);
        sqlite3_bind_int64(m_task, 9, task.isRecurring);
        text(m_task, 10, recurrence);
        sqlite3_bind_int64(m_task, 11, task.position);
        text(m_task, 12, color);
        text(m_task, 13, tagIds);
        sqlite3_bind_int64(m_task, 14, task.priority);
        run(m_task);
    }

private:
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        // The persistent flag tells SQLite that the statement will be kept and reused. The length
        // of -1 makes it read up to the terminating zero.
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return statement;
    }
    static void text(sqlite3_stmt* s, int index, const QByteArray& value)
    {
        // TRANSIENT makes SQLite copy the bytes during the call. That is needed because write()
        // passes literals, whose temporary QByteArray is gone once the call returns. An empty
        // array is bound as empty text, not as NULL.
        sqlite3_bind_text(s, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    // Meant for statements that return no rows: a row would not be SQLITE_DONE and would throw.
    // The reset readies the statement for its next use and keeps its bindings, which the callers
    // overwrite.
    void run(sqlite3_stmt* s)
    {
        if (sqlite3_step(s) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_reset(s);
    }

    // Not owned; used for preparing and for error messages.
    sqlite3* m_db;
    sqlite3_stmt* m_begin;
    sqlite3_stmt* m_commit;
    sqlite3_stmt* m_task;
    sqlite3_stmt* m_mutation;
};

void BM_TaskAndMutation_Raw(benchmark::State& state)
{
    BenchFile file(state.range(0) != 0);
    auto connection = file.open();
    // Declared after the connection, so its statements are finalized before the connection closes.
    RawWriter writer(connection->handle());
    qint64 n = 0;
    // The task is made within the timed loop, as writeThroughLayer makes it, so both sides carry
    // that cost.
    for (auto _ : state)
        writer.write(makeTask(n++));
    state.SetItemsProcessed(state.iterations());
}

// From the commit of a one-row change to the live query's new result over a list of tasks. Arguments:
// the number of tasks, and 1 for the live query that follows the changed rows, 0 for one that reads its
// whole result again.
void BM_LiveQuery(benchmark::State& state)
{
    const qint64 size = state.range(0);
    const bool followRows = state.range(1) != 0;
    QTemporaryDir dir;
    db::AppDatabase store(dir.filePath(QStringLiteral("tavrik.db")));
    // Filled and awaited before the live query exists, so that its first result already holds the
    // whole list.
    test::await(store.run([size](sql::Connection& db) {
        db.transaction([&] {
            for (qint64 n = 0; n < size; ++n)
                sql::insert<db::TasksTable>(db, makeTask(n));
        });
    }));
    // Shared by both kinds of live query, so they deliver the same rows and differ only in how
    // they keep up.
    const QString where = QStringLiteral("list_id = ? AND deleted_at IS NULL");
    auto live =
        followRows
            ? sql::watchRows<db::TasksTable>(
                  store, {.where = where, .args = {listId}, .orderBy = {{QStringLiteral("position")}}})
            : store.watch<std::vector<db::Task>>({QStringLiteral("tasks")}, [where](sql::Connection& db) {
                  return sql::select<db::TasksTable>(
                      db, QStringLiteral("WHERE %1 ORDER BY position").arg(where), {listId});
              });
    int emitted = 0;
    Clock::time_point received;
    QObject::connect(live.get(), &sql::LiveQueryBase::changed, [&] {
        // The time is taken as the result arrives and not when waitUntil next looks, so the
        // polling adds nothing to the latency.
        received = Clock::now();
        ++emitted;
    });
    // Lets the first full result pass, so it is not taken for the answer to the first change.
    test::waitUntil([&] { return emitted == 1; }, 120'000);

    std::vector<double> latencies;
    qint64 n = 0;
    for (auto _ : state) {
        const int before = emitted;
        // Carries the commit's time from the job back to this thread. Shared ownership keeps it
        // alive for whichever side finishes last, and the clock's bare count is what the atomic
        // holds.
        auto committed = std::make_shared<std::atomic<Clock::rep>>();
        store.run([i = n++, size, committed](sql::Connection& db) {
            db.transaction([&] {
                // Spreads the changes over the list: with 10,000 tasks, i = 1 renames task 7919
                // and i = 2 task 5838. Only the title differs from the row made at the start, so
                // id and position stay.
                const db::Task changed =
                    makeTask(i * 7919 % size).copyWith({.title = QStringLiteral("Renamed %1").arg(i)});
                sql::replace<db::TasksTable>(db, changed);
            });
            // Stored once transaction() has returned, so the latency leaves out the write and its
            // commit.
            committed->store(Clock::now().time_since_epoch().count());
        });
        test::waitUntil([&] { return emitted > before; }, 60'000);
        const std::chrono::duration<double> latency =
            received - Clock::time_point(Clock::duration(committed->load()));
        // The library expects seconds here, while the samples for the percentiles are kept in
        // milliseconds.
        state.SetIterationTime(latency.count());
        latencies.push_back(latency.count() * 1000);
        // A rename neither adds nor removes a row, so another size means the result was not kept
        // up correctly.
        if (qint64(live->value()->size()) != size)
            state.SkipWithError("the live query lost rows");
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        // With 100 samples these are the ones at index 50 and index 90.
        state.counters["p50_ms"] = latencies[latencies.size() / 2];
        state.counters["p90_ms"] = latencies[latencies.size() * 9 / 10];
    }
    // Closed before dir goes out of scope and removes the folder under the store.
    store.close().waitForFinished();
}

// The query of the live query alone, on the connection: where its time goes when the latency misses.
void BM_SelectAndMap10000Tasks(benchmark::State& state)
{
    BenchFile file(true);
    auto db = file.open();
    // The rows all belong to the list queried below, so each pass returns the full 10,000.
    db->transaction([&] {
        for (qint64 n = 0; n < 10'000; ++n)
            sql::insert<db::TasksTable>(*db, makeTask(n));
    });
    for (auto _ : state) {
        auto tasks = sql::select<db::TasksTable>(
            *db, QStringLiteral("WHERE list_id = ? AND deleted_at IS NULL ORDER BY position"), {listId});
        // Keeps the compiler from dropping a result that nothing else reads.
        benchmark::DoNotOptimize(tasks);
    }
}

// The same query through hand-written SQLite calls: stepping alone (the engine's own cost, sort included),
// and stepping with the same records filled by hand.
void BM_SelectAndMap10000Tasks_Raw(benchmark::State& state)
{
    const bool fillRecords = state.range(0) != 0;
    BenchFile file(true);
    auto db = file.open();
    db->transaction([&] {
        for (qint64 n = 0; n < 10'000; ++n)
            sql::insert<db::TasksTable>(*db, makeTask(n));
    });
    sqlite3_stmt* s = nullptr;
    // With SELECT * the columns come in the table's order, and the record below is filled by
    // position. Columns 0 to 31 must therefore keep matching the order of db::Task's members.
    sqlite3_prepare_v3(db->handle(),
                       "SELECT * FROM tasks WHERE list_id = ? AND deleted_at IS NULL ORDER BY position", -1,
                       SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    const QByteArray list = listId.toUtf8();
    auto text = [s](int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                 sqlite3_column_bytes(s, i));
    };
    // NULL becomes an empty optional, which stays distinct from an empty string.
    auto optionalText = [&](int i) {
        return sqlite3_column_type(s, i) == SQLITE_NULL ? std::nullopt : std::optional(text(i));
    };
    auto time = [s](int i) { return QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(s, i)); };
    auto optionalTime = [&](int i) {
        return sqlite3_column_type(s, i) == SQLITE_NULL ? std::nullopt : std::optional(time(i));
    };
    auto optionalInteger = [s](int i) {
        return sqlite3_column_type(s, i) == SQLITE_NULL ? std::nullopt
                                                        : std::optional(sqlite3_column_int64(s, i));
    };
    for (auto _ : state) {
        // STATIC lets SQLite read the bytes in place without a copy; list outlives the loop, so
        // they stay valid.
        sqlite3_bind_text(s, 1, list.constData(), int(list.size()), SQLITE_STATIC);
        // Made anew in each iteration, so growing and freeing the vector count too. With argument
        // 0 it stays empty.
        std::vector<db::Task> tasks;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // Without filling, the loop still steps through each row, which leaves the engine's
            // cost alone.
            if (!fillRecords)
                continue;
            tasks.push_back(db::Task{text(0),
                                     time(1),
                                     time(2),
                                     optionalTime(3),
                                     text(4),
                                     text(5),
                                     text(6),
                                     text(7),
                                     sqlite3_column_int64(s, 8) != 0,
                                     optionalTime(9),
                                     optionalTime(10),
                                     sqlite3_column_int64(s, 11) != 0,
                                     text(12),
                                     optionalText(13),
                                     optionalText(14),
                                     optionalText(15),
                                     sqlite3_column_int64(s, 16),
                                     text(17),
                                     text(18),
                                     sqlite3_column_int64(s, 19),
                                     sqlite3_column_type(s, 20) == SQLITE_NULL
                                         ? std::nullopt
                                         : std::optional(sqlite3_column_int64(s, 20) != 0),
                                     optionalText(21),
                                     optionalText(22),
                                     optionalText(23),
                                     optionalText(24),
                                     optionalTime(25),
                                     optionalText(26),
                                     optionalText(27),
                                     optionalText(28),
                                     optionalInteger(29),
                                     optionalTime(30),
                                     optionalText(31)});
        }
        // Needed before the next round, since SQLite refuses to bind to a statement that has been
        // stepped and not reset.
        sqlite3_reset(s);
        benchmark::DoNotOptimize(tasks);
    }
    // Comes before db goes out of scope, so no statement is left when the connection closes.
    sqlite3_finalize(s);
}

void BM_BulkInsert100000_Layer(benchmark::State& state)
{
    // Made once, outside the loop, so this measures inserting alone; the single-write benchmarks
    // also time the making of their tasks.
    std::vector<db::Task> tasks;
    tasks.reserve(100'000);
    for (qint64 n = 0; n < 100'000; ++n)
        tasks.push_back(makeTask(n));
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration inserts the same ids, so it needs an empty file of its own.
        auto file = std::make_unique<BenchFile>(true);
        auto db = file->open();
        state.ResumeTiming();
        db->transaction([&] {
            for (const db::Task& task : tasks)
                sql::insert<db::TasksTable>(*db, task);
        });
        // Closing the file copies the whole log into it at once, which the application does not do
        // after a write: not timed.
        state.PauseTiming();
        // The connection goes first, as the file's folder is deleted with the BenchFile.
        db.reset();
        file.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * qint64(tasks.size()));
}

void BM_BulkInsert100000_Raw(benchmark::State& state)
{
    std::vector<db::Task> tasks;
    tasks.reserve(100'000);
    for (qint64 n = 0; n < 100'000; ++n)
        tasks.push_back(makeTask(n));
    for (auto _ : state) {
        state.PauseTiming();
        auto file = std::make_unique<BenchFile>(true);
        auto db = file->open();
        // Held by pointer so that it can be destroyed by hand below, ahead of the connection its
        // statements belong to.
        auto writer = std::make_unique<RawWriter>(db->handle());
        state.ResumeTiming();
        writer->begin();
        for (const db::Task& task : tasks)
            writer->insertTask(task);
        // Inside the timed part, as the commit is for the layer's transaction.
        writer->commit();
        state.PauseTiming();
        writer.reset();
        db.reset();
        file.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * qint64(tasks.size()));
}

} // namespace

// Raw comes first, so the floor is printed above the layer's figures. Argument 1, the durable
// case, runs before 0.
BENCHMARK(BM_TaskAndMutation_Raw)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TaskAndMutation_Layer)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TaskAndMutation_LayerOnWorker)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
// Manual time makes the library report the latencies passed to SetIterationTime instead of the
// length of the loop body, which also includes the write. The pairs are the number of tasks, then
// whether changed rows are followed.
BENCHMARK(BM_LiveQuery)
    ->UseManualTime()
    ->Iterations(100)
    ->Args({10'000, 0})
    ->Args({10'000, 1})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAndMap10000Tasks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAndMap10000Tasks_Raw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Three iterations insert 300,000 rows in all, each 100,000 into a new file.
BENCHMARK(BM_BulkInsert100000_Raw)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkInsert100000_Layer)->Iterations(3)->Unit(benchmark::kMillisecond);
