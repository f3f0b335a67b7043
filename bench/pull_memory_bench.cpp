// The memory a pull takes, and what it keeps: the first pull of an account of 100,000 tasks, and three
// hostile answers under the sync's limit (200 MB of tags, one text of 200 MB, 61 MB of small objects under
// a key the client does not read), each pulled into a fresh store over loopback with the real client.
// Each reports the resident memory before (start_mb), its peak while pulling (peak_mb, from VmHWM after
// the peak is reset) and once the store's worker has been idle a while (settled_mb). The first pull also
// reports rows stored per second beside two baselines of the same run: SQLite alone inserting the same
// rows (BM_BareInsertOfTheSameTasks) and the client receiving the same bytes into a file without reading
// them (BM_ReceiveTheSameBytes). The answers are written to files first and served from there, so that
// only the client's memory is measured.
#include "local_http_server.h"
#include "memory_secure_store.h"

#include "data/api/api_client.h"
#include "data/sync/api_sync_endpoint.h"
#include "data/sync/json_fields.h"
#include "data/sync/pull_rows.h"
#include "data/sync/sync_pull.h"
#include "platform/http/http_client.h"

#include "support/server_rows.h"
#include "support/quiet_wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <fstream>

using namespace tavrik;
using bench::idOf;
using bench::serverTask;
using bench::syncedRow;
using bench::wait;

namespace {

constexpr int taskCount = 100'000;
constexpr qint64 megabyte = 1024 * 1024;

// One directory for the whole run, made on first use. It holds the answers and the received copy,
// and QTemporaryDir removes it with its content when the program ends.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// An answer written to a file as it is made: the required lists, `extra` (keys and values, written out,
// after the lists), and "seq".
class AnswerFile {
public:
    // The opening brace is written here and the closing one by finish(), so whatever a caller
    // writes in between must be complete members, each with a comma after it. `m_path` is declared
    // before `m_out` because the stream opens that path.
    explicit AnswerFile(const char* name)
        : m_path(scratch().filePath(QString::fromLatin1(name)).toStdString())
        , m_out(m_path, std::ios::binary)
    {
        m_out << '{';
    }
    std::ofstream& out() { return m_out; }
    QString finish()
    {
        // "seq" comes last and has no comma after it, which is why the callers can end each list
        // with one. Closing the stream flushes it, so the size read from the file later is the
        // full one.
        m_out << R"("seq":100000})";
        m_out.close();
        return QString::fromStdString(m_path);
    }

private:
    std::string m_path;
    std::ofstream m_out;
};

QString firstPullOfTasks()
{
    AnswerFile file("tasks.json");
    auto& out = file.out();
    out << R"("tasklist":[)";
    // Lists and tasks are written one record at a time, so the whole answer never sits in memory,
    // where it could raise the resident figure before the pull starts.
    for (int n = 0; n < 40; ++n) {
        Json list = syncedRow(idOf("l", n));
        list.update(Json{{"name", "List " + std::to_string(n)}, {"color", "#1fa06b"}, {"position", n}});
        out << (n ? "," : "") << list.dump();
    }
    out << R"(],"tag":[],"note":[],"archiveentry":[],"deleted":[],"task":[)";
    for (int n = 0; n < taskCount; ++n)
        out << (n ? "," : "") << serverTask(n).dump();
    out << "],";
    return file.finish();
}

// Leaves out "tag", which each user of this text writes itself, and ends in a comma so that the
// next key can follow directly.
constexpr const char* emptyLists = R"("tasklist":[],"note":[],"task":[],"archiveentry":[],"deleted":[],)";

QString tagsOf(qint64 bytes, qint64& count)
{
    AnswerFile file("tags.json");
    auto& out = file.out();
    out << emptyLists << R"("tag":[)";
    qint64 written = 0;
    // `count` goes up after each tag written, so it ends as the exact number of rows to expect in
    // the store. The extra 1 stands for the comma. The loop stops at the first tag that reaches
    // `bytes`, so the list overshoots by less than one tag.
    for (count = 0; written < bytes; ++count) {
        Json tag = syncedRow(idOf("t", count));
        tag["name"] = "tag " + std::to_string(count);
        const std::string text = tag.dump();
        out << (count ? "," : "") << text;
        written += qint64(text.size()) + 1;
    }
    out << "],";
    return file.finish();
}

QString oneLongText(qint64 bytes)
{
    AnswerFile file("long_text.json");
    auto& out = file.out();
    out << emptyLists << R"("tag":[{"id":"t1","created_at":"2026-03-01T08:00:00Z","updated_at":)"
        << R"("2026-03-01T08:00:00Z","name":")";
    // The one tag is complete apart from its huge name, which is written as 200 pieces of one
    // megabyte for the size used here. A size that is not a whole number of megabytes is rounded
    // down.
    const std::string piece(megabyte, 'x');
    for (qint64 i = 0; i < bytes / megabyte; ++i)
        out << piece;
    out << R"("}],)";
    return file.finish();
}

QString smallObjectsUnderAnUnknownKey(qint64 bytes)
{
    AnswerFile file("unknown_key.json");
    auto& out = file.out();
    // The array starts with an empty object so that each piece can begin with a comma, the first
    // one too.
    out << emptyLists << R"("tag":[],"widgets":[{})";
    // One piece is 4,096 objects of 8 characters, so 32 KB. For 61 MB it is written 1,952 times,
    // which makes almost eight million small objects.
    const std::string piece = [] {
        std::string text;
        for (int i = 0; i < 4096; ++i)
            text += R"(,{"a":1})";
        return text;
    }();
    for (qint64 written = 0; written < bytes; written += qint64(piece.size()))
        out << piece;
    out << "],";
    return file.finish();
}

// Serves the file's bytes, read as they are sent.
void serveFile(test::LocalHttpServer& server, const std::string& pattern, const QString& path)
{
    // The size is taken once, when the route is set up, so the file has to be finished before this
    // call.
    const qint64 size = QFileInfo(path).size();
    server.on("GET", pattern, [path, size](const auto&, httplib::Response& response) {
        // Each request opens its own file. The provider runs after this handler has returned, and
        // its copy of the shared pointer keeps the file open until the response is done.
        auto file = std::make_shared<QFile>(path);
        file->open(QIODevice::ReadOnly);
        response.set_content_provider(
            size_t(size), "application/octet-stream",
            [file](size_t offset, size_t length, httplib::DataSink& sink) {
                // The provider is called again with a higher offset until `size` bytes are sent:
                // first 0, then 262,144 and so on. The server runs in the measured process, so
                // handing over at most 256 KB at a time keeps its own share of the memory small.
                // An empty read returns false and ends the transfer.
                file->seek(qint64(offset));
                const QByteArray piece = file->read(qint64(std::min<size_t>(length, 256 * 1024)));
                return !piece.isEmpty() && sink.write(piece.constData(), size_t(piece.size()));
            });
    });
}

double statusMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line reads like "VmRSS: 204800 kB". The field name is passed with its colon and cut off,
    // the first word left is the number, and dividing by 1024 gives 200 MB. A missing file or
    // field gives -1.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return -1;
}

// Lets the store's worker go idle long enough to give back what it freed.
void settle()
{
    // An event loop instead of a sleep, so that this thread's events are still handled during the
    // 2.5 seconds.
    QEventLoop loop;
    QTimer::singleShot(2500, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 storedRows(db::AppDatabase& store, const QString& table)
{
    return wait(store.run([table](sql::Connection& c) {
        return sql::integerOf(c.selectOne(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table))->at(0));
    }));
}

// Pulls the answer into a fresh store, with the memory figures around it.
void pullOnce(benchmark::State& state, const QString& answer, const QString& table, qint64 rows)
{
    // The order of these locals matters: each is destroyed before the ones above it, so the client
    // goes before the secrets it points to and before the server it talks to, and the store goes
    // before the directory holding its file.
    test::LocalHttpServer server;
    serveFile(server, "/api/v1/sync/", answer);
    server.start();
    test::MemorySecureStore secrets;
    api::ApiClient client(api::ApiClient::Options{.serverUrl = server.origin(), .secureStore = &secrets});
    sync::ApiSyncEndpoint endpoint(client);
    QObject context;
    QTemporaryDir dir;
    auto store = std::make_unique<db::AppDatabase>(dir.filePath(QStringLiteral("tavrik.db")));
    // The count is not used. Waiting for a query means that the store is open and working before
    // the starting memory is read, so the cost of opening it is not put down to the pull.
    storedRows(*store, table);
    settle();
    const double start = statusMb("VmRSS:");
    double seconds = 0;
    double peak = 0;
    for (auto _ : state) {
        // Writing "5" to this file makes Linux reset the process's peak resident size to its
        // present size. Without it VmHWM would still hold the highest value of earlier benchmarks
        // or of making the answer. QFile buffers the write, so it is closed before the pull
        // starts.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        QElapsedTimer timer;
        timer.start();
        const sync::PullOutcome outcome = wait(sync::pullChanges(*store, endpoint, &context));
        seconds = double(timer.nsecsElapsed()) / 1e9;
        // Read before the rows are counted, so that the check below cannot add to the peak.
        peak = statusMb("VmHWM:");
        // A pull that stores too few or too many rows makes the benchmark an error, so its figures
        // are not taken for those of a full pull. For the answers that should leave nothing in the
        // table, `rows` is 0.
        if (const qint64 stored = storedRows(*store, table); stored != rows) {
            state.SkipWithError(("stored " + std::to_string(stored) + " rows").c_str());
            break;
        }
        state.counters["set_aside"] = double(outcome.setAside.size());
    }
    settle();
    state.counters["answer_mb"] = double(QFileInfo(answer).size()) / double(megabyte);
    state.counters["start_mb"] = start;
    state.counters["peak_mb"] = peak;
    state.counters["settled_mb"] = statusMb("VmRSS:");
    // An answer expected to store nothing has no meaningful rate, so the counter is left out.
    if (rows > 0)
        state.counters["rows_per_second"] = double(rows) / seconds;
    // Waits for the store to close before the temporary directory is removed.
    store->close().waitForFinished();
}

// Made once and shared by the benchmarks that receive and pull it, so both handle the same bytes.
// The first caller pays for making it, before its timed loop.
const QString& tasksAnswer()
{
    static const QString path = firstPullOfTasks();
    return path;
}

void BM_ReceiveTheSameBytes(benchmark::State& state)
{
    test::LocalHttpServer server;
    serveFile(server, "/answer", tasksAnswer());
    server.start();
    http::HttpClient client(http::HttpClient::Options{.baseUrl = QUrl(server.origin())});
    const QString kept = scratch().filePath(QStringLiteral("received.json"));
    for (auto _ : state) {
        http::HttpRequest request;
        request.path = QStringLiteral("/answer");
        request.saveTo =
            http::SaveTo{.path = kept, .maxBytes = api::ApiClient::maxSyncAnswerBytes, .isAnswer = true};
        wait(client.send(request));
        // The copy is removed with the clock paused, so each round writes a new file and only the
        // transfer is timed.
        state.PauseTiming();
        QFile::remove(kept);
        state.ResumeTiming();
    }
    state.counters["answer_mb"] = double(QFileInfo(tasksAnswer()).size()) / double(megabyte);
}

// SQLite alone, through one prepared statement in one transaction, writing the rows the pull writes, already
// made into their columns' values.
void BM_BareInsertOfTheSameTasks(benchmark::State& state)
{
    using Bound = std::variant<std::monostate, qint64, double, std::string>;
    std::vector<std::vector<Bound>> rows;
    sync::LocalMidnights midnights;
    // Each task goes through the JSON reader and the column conversion here, before the timed
    // loop, which leaves only SQLite's own work to measure. Text is turned into UTF-8 now, so that
    // binding needs no conversion.
    for (int n = 0; n < taskCount; ++n) {
        const db::Task task =
            sync::readRecord<db::Task>(sync::JsonFields(serverTask(n), "task", size_t(n), &midnights));
        std::vector<Bound> values;
        for (const auto& column : db::TasksTable::toColumns(task, false)) {
            std::visit(
                [&](const auto& value) {
                    using T = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, QString>)
                        values.emplace_back(value.toStdString());
                    else
                        values.emplace_back(value);
                },
                column.second);
        }
        rows.push_back(std::move(values));
    }
    QString columns;
    QString marks;
    // Builds the quoted names and one question mark per column. Values are bound by position, so
    // this column order has to be the one in which toColumns() gave the values.
    for (const sql::ColumnSpec& column : db::TasksTable::info().columns) {
        columns += (columns.isEmpty() ? "\"" : ", \"") + column.name + '"';
        marks += marks.isEmpty() ? "?" : ", ?";
    }
    const std::string insert =
        QStringLiteral("INSERT OR REPLACE INTO \"tasks\" (%1) VALUES (%2)").arg(columns, marks).toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        // Each round gets a new, empty store, opened by the query below while the clock is paused,
        // so no insert replaces a row of an earlier round.
        QTemporaryDir dir;
        auto store = std::make_unique<db::AppDatabase>(dir.filePath(QStringLiteral("tavrik.db")));
        storedRows(*store, QStringLiteral("tasks"));
        state.ResumeTiming();
        // Capturing by reference works because wait() holds this function until the work is done,
        // so `rows` and `insert` stay alive throughout.
        wait(store->run([&](sql::Connection& c) {
            sqlite3* db = c.handle();
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, insert.c_str(), int(insert.size()), &statement, nullptr);
            for (const auto& row : rows) {
                // SQLite numbers parameters from 1, hence i + 1. SQLITE_STATIC makes it use the
                // text in place without a copy, which holds because `rows` is not changed until
                // the statement is finalized.
                for (int i = 0; i < int(row.size()); ++i) {
                    std::visit(
                        [&](const auto& value) {
                            using T = std::decay_t<decltype(value)>;
                            if constexpr (std::is_same_v<T, qint64>)
                                sqlite3_bind_int64(statement, i + 1, value);
                            else if constexpr (std::is_same_v<T, double>)
                                sqlite3_bind_double(statement, i + 1, value);
                            else if constexpr (std::is_same_v<T, std::string>)
                                sqlite3_bind_text(statement, i + 1, value.data(), int(value.size()),
                                                  SQLITE_STATIC);
                            else
                                sqlite3_bind_null(statement, i + 1);
                        },
                        row[size_t(i)]);
                }
                sqlite3_step(statement);
                // Makes the statement ready to run again. A reset keeps the old bindings, so each
                // row binds every column, nulls included, or it would take over values from the
                // row before.
                sqlite3_reset(statement);
            }
            sqlite3_finalize(statement);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }));
        state.PauseTiming();
        store->close().waitForFinished();
        state.ResumeTiming();
    }
    // Gives a rate in rows per second, to set beside the pull's rows_per_second.
    state.SetItemsProcessed(state.iterations() * taskCount);
}

void BM_FirstPullOfAHundredThousandTasks(benchmark::State& state)
{
    pullOnce(state, tasksAnswer(), QStringLiteral("tasks"), taskCount);
}

void BM_PullOf200MBOfTags(benchmark::State& state)
{
    // tagsOf() runs as its own statement because it fills `count`; inside the call below, `count`
    // could be read before it was set.
    qint64 count = 0;
    const QString answer = tagsOf(200 * megabyte, count);
    pullOnce(state, answer, QStringLiteral("tags"), count);
}

void BM_PullOfOneText200MBLong(benchmark::State& state)
{
    // Expects no row at all: the only tag in this answer is the one with the huge name.
    pullOnce(state, oneLongText(200 * megabyte), QStringLiteral("tags"), 0);
}

void BM_PullOf61MBOfSmallObjectsUnderAnUnknownKey(benchmark::State& state)
{
    // The "tag" list is empty and the objects sit under another key, so nothing may reach the
    // table.
    pullOnce(state, smallObjectsUnderAnUnknownKey(61 * megabyte), QStringLiteral("tags"), 0);
}

// Real time is used because the work is spread over other threads, such as the store's worker,
// whose time this thread's CPU clock would miss.
BENCHMARK(BM_ReceiveTheSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BareInsertOfTheSameTasks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// One iteration, because the store is made outside the loop: a second pull would meet the rows of
// the first.
BENCHMARK(BM_FirstPullOfAHundredThousandTasks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PullOf200MBOfTags)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PullOfOneText200MBLong)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PullOf61MBOfSmallObjectsUnderAnUnknownKey)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
