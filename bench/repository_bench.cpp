// createTask against a list of 10,000 or 100,000 tasks: latency per call, and the rate of 10,000 calls
// beside a bare sqlite3 insert of a task row and its mutation on the same kind of file. Argument 0
// puts the files in the temporary folder (every commit waits for the disk), 1 in /dev/shm (memory),
// which shows the cost of the code without the disk's flush. The second argument is the number of tasks
// in the list.
#include "data/repository/repository.h"
#include "platform/uuid.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>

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

// A store holding one list with the given number of tasks.
struct SeededStore {
    QTemporaryDir dir;
    std::unique_ptr<db::AppDatabase> store = std::make_unique<db::AppDatabase>(dir.filePath("tavrik.db"));
    repo::Repository repository{*store};
    db::TaskList list = makeList(QDateTime::currentDateTime());

    SeededStore(const QString& folder, qint64 tasks)
        : dir(folder)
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
        const auto start = Clock::now();
        for (int i = 0; i < timedCalls; ++i)
            seeded.repository.createTask(seeded.list.id, QStringLiteral("New task")).waitForFinished();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["calls_per_s"] = timedCalls / seconds;
    }
}
BENCHMARK(BM_CreateTaskCalls)
    ->Args({0, 10'000})
    ->Args({1, 10'000})
    ->Args({1, 100'000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The floor: what SQLite itself needs per committed task row and mutation on a WAL file with the
// store's schema, statements prepared once.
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

void BM_RawSqliteTaskAndMutation(benchmark::State& state)
{
    // The schema comes from the store itself, then the file is reopened bare.
    QTemporaryDir dir(folderFor(state));
    const QString path = dir.filePath("tavrik.db");
    {
        db::AppDatabase schemaOnly(path);
        schemaOnly.getValue("ord").waitForFinished();
        schemaOnly.close().waitForFinished();
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    {
        RawStatement task(db,
                          "INSERT INTO tasks (id, created_at, updated_at, list_id, title, color, position) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)");
        RawStatement mutation(db, "INSERT INTO pending_mutations (entity, entity_id, op, data, updated_at) "
                                  "VALUES ('task', ?, 'upsert', ?, ?)");
        const QByteArray listId = newUuidV4().toUtf8();
        const auto insert = [&](int i) {
            const QByteArray id = newUuidV4().toUtf8();
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            task.text(1, id);
            task.integer(2, now);
            task.integer(3, now);
            task.text(4, listId);
            task.text(5, "New task");
            task.text(6, "#3563e9");
            task.integer(7, i);
            task.run();
            mutation.text(1, id);
            mutation.text(2, R"({"list":"x","title":"New task"})");
            mutation.integer(3, now);
            mutation.run();
        };
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < seededTasks; ++i)
            insert(i);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

        for (auto _ : state) {
            const auto start = Clock::now();
            for (int i = 0; i < timedCalls; ++i) {
                sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                insert(seededTasks + i);
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            }
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            state.counters["calls_per_s"] = timedCalls / seconds;
        }
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteTaskAndMutation)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
