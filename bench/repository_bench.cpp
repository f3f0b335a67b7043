// createTask against a list of 10,000, 100,000 or 300,000 tasks: latency per call, and the rate of
// 10,000 calls beside a bare sqlite3 insert of a task row and its mutation on the same kind of file.
// Argument 0 puts the files in the temporary folder (every commit waits for the disk), 1 in /dev/shm
// (memory), which shows the cost of the code without the disk's flush. The second argument is the number
// of tasks in the list. createTask is also timed call for call beside a bare transaction writing a task
// row and its queued change with the store's settings.
#include "data/db/store_pragmas.h"
#include "data/repository/payloads.h"
#include "data/repository/repository.h"
#include "platform/uuid.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <unistd.h>

using namespace tavrik;

namespace {

constexpr int seededTasks = 10'000;
constexpr int timedCalls = 10'000;
using Clock = std::chrono::steady_clock;

db::TaskList makeList(const QDateTime& now)
{
    return db::TaskList{.id = newUuidV4(),
                        .createdAt = now,
                        .updatedAt = now,
                        .name = QStringLiteral("Inbox"),
                        .color = QStringLiteral("#3563e9"),
                        .space = QStringLiteral("work")};
}

db::Task makeTask(const QString& listId, int i, const QDateTime& now)
{
    return db::Task{.id = newUuidV4(),
                    .createdAt = now,
                    .updatedAt = now,
                    .listId = listId,
                    .title = QStringLiteral("Task %1").arg(i),
                    .type = QStringLiteral("text"),
                    .recurrence = QStringLiteral("none"),
                    .position = i,
                    .color = QStringLiteral("#3563e9"),
                    .tagIds = QStringLiteral("[]")};
}

QString folderFor(const benchmark::State& state)
{
    const QString base = state.range(0) == 1 ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return base + QStringLiteral("/tavrik-bench-XXXXXX");
}

// Seeding leaves megabytes for the kernel to write back; timed commits would wait behind them.
void settleDisk()
{
    ::sync();
}

// The store tells the interface thread of every commit; the application's event loop takes the news as it
// comes, so the benchmark does too, outside the time it measures. Left queued, ten thousand of them would
// make every later allocation of the writer grow the heap.
void deliverStoreNews()
{
    QCoreApplication::sendPostedEvents();
}

// The time now, a second later at every reading: tasks added as a person types them, each in a second of
// its own, rather than many within one second as a batch adds them.
class SecondApartClock final : public tavrik::Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime().addSecs(m_readings++); }

private:
    mutable std::atomic<qint64> m_readings = 0;
};

// A store holding one list with the given number of tasks.
struct SeededStore {
    QTemporaryDir dir;
    SecondApartClock secondApart;
    std::unique_ptr<db::AppDatabase> store = std::make_unique<db::AppDatabase>(dir.filePath("tavrik.db"));
    repo::Repository repository;
    db::TaskList list = makeList(QDateTime::currentDateTime());

    SeededStore(const QString& folder, qint64 tasks, bool tasksSecondsApart = false)
        : dir(folder)
        , repository(*store, tasksSecondsApart ? static_cast<const tavrik::Clock&>(secondApart)
                                               : SystemClock::instance())
    {
        store
            ->run([list = list, tasks](sql::Connection& c) {
                c.transaction([&] {
                    sql::insert<db::TaskListsTable>(c, list);
                    const QDateTime now = QDateTime::currentDateTime();
                    for (int i = 0; i < tasks; ++i)
                        sql::insert<db::TasksTable>(c, makeTask(list.id, i, now));
                });
            })
            .waitForFinished();
        // A running application has its reader open from its first long read.
        store->read([](sql::Connection&) {}).waitForFinished();
        store->run([](sql::Connection& c) { c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); })
            .waitForFinished();
        settleDisk();
    }
    ~SeededStore() { store->close().waitForFinished(); }
};

void BM_CreateTaskLatency(benchmark::State& state)
{
    SeededStore seeded(folderFor(state), state.range(1));
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(
            seeded.repository.createTask(seeded.list.id, QStringLiteral("New task")).result());
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        deliverStoreNews();
    }
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) { return micros[size_t(q * double(micros.size() - 1))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p90_us"] = at(0.90);
    state.counters["p99_us"] = at(0.99);
}
BENCHMARK(BM_CreateTaskLatency)
    ->Args({0, 10'000})
    ->Args({0, 100'000})
    ->Args({1, 10'000})
    ->Args({1, 100'000})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

void BM_CreateTaskCalls(benchmark::State& state)
{
    SeededStore seeded(folderFor(state), state.range(1));
    for (auto _ : state) {
        double seconds = 0;
        for (int i = 0; i < timedCalls; ++i) {
            const auto call = Clock::now();
            seeded.repository.createTask(seeded.list.id, QStringLiteral("New task")).waitForFinished();
            seconds += std::chrono::duration<double>(Clock::now() - call).count();
            deliverStoreNews();
        }
        state.counters["calls_per_s"] = timedCalls / seconds;
    }
}
BENCHMARK(BM_CreateTaskCalls)
    ->Args({0, 10'000})
    ->Args({1, 10'000})
    ->Args({1, 100'000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The floor: what SQLite itself needs per committed task row and its queued change on a WAL file with
// the store's schema, opened and set as the store's connection (journal, flushes, cache), statements
// prepared once, and its log copied off the committing thread as the store's is.
class RawStatement {
public:
    RawStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~RawStatement() { sqlite3_finalize(m_statement); }
    sqlite3_stmt* get() const { return m_statement; }
    void text(int index, const QByteArray& value)
    {
        sqlite3_bind_text(m_statement, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    void integer(int index, qint64 value) { sqlite3_bind_int64(m_statement, index, value); }
    void run()
    {
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(m_statement)));
        sqlite3_reset(m_statement);
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// Copies a bare connection's write-ahead log into its file on a thread and connection of its own, as the
// store does on its reader, so that no commit of the bare loop runs the copy and its flushes: asked once a
// thousand frames are not yet copied, one copy at a time.
class BareCopier {
public:
    explicit BareCopier(const QString& path)
        : m_db(sql::Connection::open(path))
    {
        m_thread = std::thread([this] { run(); });
    }
    ~BareCopier()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    // Called by the committing connection with the frames its log holds.
    void afterCommit(int frames)
    {
        std::lock_guard lock(m_mutex);
        // A log shorter than what was copied has started again from its beginning.
        if (frames < m_copied)
            m_copied = 0;
        if (!m_asked && frames - m_copied >= 1000) {
            m_asked = true;
            m_wake.notify_one();
        }
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_asked || m_stopping; });
            if (m_stopping)
                return;
            lock.unlock();
            const std::optional<int> copied = m_db->checkpoint();
            lock.lock();
            m_copied = copied.value_or(m_copied);
            m_asked = false;
        }
    }

    std::unique_ptr<sql::Connection> m_db;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_copied = 0;
    bool m_asked = false;
    bool m_stopping = false;
    std::thread m_thread;
};

// A bare file with the store's schema and a list of the given number of tasks, its log copied as the
// store's is (BareCopier).
class BareStore {
public:
    BareStore(const benchmark::State& state, qint64 tasks)
        : m_dir(folderFor(state))
    {
        // The schema comes from the store itself, then the file is reopened bare.
        const QString path = m_dir.filePath("tavrik.db");
        {
            db::AppDatabase schemaOnly(path);
            schemaOnly.getValue("ord").waitForFinished();
            schemaOnly.close().waitForFinished();
        }
        // Opened and set as the store opens its connection, so that both pay the same for locks, cache
        // and flushes.
        m_connection = sql::Connection::open(path);
        db::applyStorePragmas(*m_connection);
        m_connection->selectOne(QStringLiteral("PRAGMA journal_mode=WAL"));
        m_db = m_connection->handle();
        m_begin.emplace(m_db, "BEGIN IMMEDIATE");
        m_commit.emplace(m_db, "COMMIT");
        m_task.emplace(m_db,
                       "INSERT INTO tasks (id, created_at, updated_at, list_id, title, color, position) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)");
        m_mutation.emplace(m_db, "INSERT INTO pending_mutations (entity, entity_id, op, data, updated_at) "
                                 "VALUES ('task', ?, 'upsert', ?, ?)");
        // The queued change as long as a new task's: every field the server is sent.
        m_payload =
            dumpJson(repo::taskData(makeTask(QString::fromUtf8(m_listId), 0, QDateTime::currentDateTime())))
                .toUtf8();
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        for (m_next = 0; m_next < tasks;)
            insert();
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        m_copier.emplace(path);
        sqlite3_wal_hook(
            m_db,
            [](void* copier, sqlite3*, const char*, int frames) {
                static_cast<BareCopier*>(copier)->afterCommit(frames);
                return SQLITE_OK;
            },
            &*m_copier);
        settleDisk();
    }
    ~BareStore()
    {
        m_begin.reset();
        m_commit.reset();
        m_task.reset();
        m_mutation.reset();
        m_connection.reset();
        m_copier.reset();
    }

    // One task and its queued change, in a transaction of their own.
    void commitOne()
    {
        m_begin->run();
        insert();
        m_commit->run();
    }

private:
    void insert()
    {
        const QByteArray id = newUuidV4().toUtf8();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        m_task->text(1, id);
        m_task->integer(2, now);
        m_task->integer(3, now);
        m_task->text(4, m_listId);
        m_task->text(5, "New task");
        m_task->text(6, "#3563e9");
        m_task->integer(7, m_next++);
        m_task->run();
        m_mutation->text(1, id);
        m_mutation->text(2, m_payload);
        m_mutation->integer(3, now);
        m_mutation->run();
    }

    QTemporaryDir m_dir;
    std::optional<BareCopier> m_copier;
    std::unique_ptr<sql::Connection> m_connection;
    sqlite3* m_db = nullptr;
    std::optional<RawStatement> m_begin;
    std::optional<RawStatement> m_commit;
    std::optional<RawStatement> m_task;
    std::optional<RawStatement> m_mutation;
    QByteArray m_listId = newUuidV4().toUtf8();
    QByteArray m_payload;
    qint64 m_next = 0;
};

void BM_RawSqliteTaskAndMutation(benchmark::State& state)
{
    BareStore bare(state, seededTasks);
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < timedCalls; ++i)
            bare.commitOne();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["calls_per_s"] = timedCalls / seconds;
    }
}
BENCHMARK(BM_RawSqliteTaskAndMutation)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// createTask and the bare transaction beside it, call for call in turn, so that both see the same disk
// and the same load: latency of each at p50 and p99, and their ratio.
// The third argument 1 adds each task a second after the last (SecondApartClock), 0 many within a second.
// The empty job's round trip is the part of createTask's time that is the hand-over to the store's worker
// and back, which the bare transaction, run on the calling thread, does not have.
void BM_CreateTaskBesideBare(benchmark::State& state)
{
    SeededStore seeded(folderFor(state), state.range(1), state.range(2) == 1);
    BareStore bare(state, state.range(1));
    std::vector<double> store;
    std::vector<double> floor;
    std::vector<double> emptyJob;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(
            seeded.repository.createTask(seeded.list.id, QStringLiteral("New task")).result());
        store.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        deliverStoreNews();
        start = Clock::now();
        bare.commitOne();
        floor.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        start = Clock::now();
        seeded.store->run([](sql::Connection&) {}).waitForFinished();
        emptyJob.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    for (std::vector<double>* micros : {&store, &floor, &emptyJob})
        std::sort(micros->begin(), micros->end());
    const auto at = [](const std::vector<double>& micros, double q) {
        return micros[size_t(q * double(micros.size() - 1))];
    };
    state.counters["store_p50_us"] = at(store, 0.50);
    state.counters["store_p99_us"] = at(store, 0.99);
    state.counters["bare_p50_us"] = at(floor, 0.50);
    state.counters["bare_p99_us"] = at(floor, 0.99);
    state.counters["empty_job_p50_us"] = at(emptyJob, 0.50);
    state.counters["ratio_p50"] = at(store, 0.50) / at(floor, 0.50);
    state.counters["ratio_p99"] = at(store, 0.99) / at(floor, 0.99);
}
BENCHMARK(BM_CreateTaskBesideBare)
    ->ArgsProduct({{0, 1}, {10'000, 300'000}, {0, 1}})
    ->Iterations(2000)
    // The disk's flush time wanders from run to run by more than the store adds: the median of five says it.
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace
