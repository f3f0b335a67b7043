// The first pull of an account of 100,000 tasks over loopback, with the real client and store: the time it
// takes, and the longest the interface thread went without turning its event loop meanwhile
// (longest_stall_ms, measured by a timer of interval 0), beside the same measure over an idle event loop
// (BM_IdleEventLoop). A second benchmark pulls an answer near the sync's limit made of tags alone, the
// rows that take the most memory for their size. The server answers from memory: only the client is
// measured. Each benchmark reports the process's peak memory so far: run them one at a time for it.
// BM_FirstPullIntoTheWindow pulls the same account into the main window as main builds it, signed in
// against the local test server, with the Today, lists or calendar tab in view (argument 0, 1 or 2), until
// the screens have followed the pull; the stall then counts what the screens and their live queries do.
#include "desktop_fakes.h"
#include "local_http_server.h"
#include "memory_secure_store.h"
#include "shell_fixture.h"
#include "still_brightness.h"

#include "features/shell/app_shell.h"
#include "features/shell/app_start.h"
#include "features/shell/shell_tabs.h"
#include "features/shell/tavrik_app.h"
#include "windows/desktop_integration.h"

#include "data/api/api_client.h"
#include "data/sync/api_sync_endpoint.h"
#include "data/sync/sync_pull.h"

#include "support/quiet_wait.h"
#include "support/server_rows.h"
#include "support/stall_meter.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace tavrik;
using bench::idOf;
using bench::serverTask;
using bench::syncedRow;
using bench::wait;

namespace {

constexpr int taskCount = 100'000;

// An answer whose only rows are the lists and rows given, each written out as it is made, so that the
// answer's making does not count towards the memory its pull takes.
std::string answerOf(const std::vector<std::pair<const char*, std::string>>& lists)
{
    std::string text = "{";
    for (const char* key : {"tasklist", "tag", "note", "task", "archiveentry", "deleted"}) {
        std::string rows;
        for (const auto& [name, written] : lists) {
            if (std::string(name) == key)
                rows = written;
        }
        text += '"' + std::string(key) + "\":[" + rows + "],";
    }
    return text + R"("seq":100000})";
}

void append(std::string& rows, const Json& row)
{
    if (!rows.empty())
        rows += ',';
    rows += row.dump();
}

std::string firstPullOfTasks()
{
    std::string lists;
    for (int n = 0; n < 40; ++n) {
        Json list = syncedRow(idOf("l", n));
        list.update(Json{{"name", "List " + std::to_string(n)}, {"color", "#1fa06b"}, {"position", n}});
        append(lists, list);
    }
    std::string tasks;
    for (int n = 0; n < taskCount; ++n)
        append(tasks, serverTask(n));
    return answerOf({{"tasklist", lists}, {"task", tasks}});
}

// Tags up to about the size given: the most rows, and so the most memory, an answer of that size can
// hold. Their number is counted into `count`.
std::string answerOfTags(size_t bytes, qint64& count)
{
    std::string tags;
    for (count = 0; tags.size() < bytes - 1024; ++count) {
        Json tag = syncedRow(idOf("t", int(count)));
        tag["name"] = "tag " + std::to_string(count);
        append(tags, tag);
    }
    return answerOf({{"tag", tags}});
}

double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

qint64 storedRows(db::AppDatabase& store, const QString& table)
{
    return wait(store.run([table](sql::Connection& c) {
        return sql::integerOf(c.selectOne(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table))->at(0));
    }));
}

// Pulls the body into a fresh store at every iteration, measuring the event loop's stalls meanwhile.
void pullInto(benchmark::State& state, const std::string& body, const QString& table, qint64 rows)
{
    test::LocalHttpServer server;
    // Of a type the server does not compress: compressing a whole account would take it longer than
    // the client's time-out between bytes.
    server.on("GET", "/api/v1/sync/",
              [&](const auto&, auto& response) { response.set_content(body, "application/octet-stream"); });
    server.start();
    test::MemorySecureStore secrets;
    api::ApiClient client(api::ApiClient::Options{.serverUrl = server.origin(), .secureStore = &secrets});
    sync::ApiSyncEndpoint endpoint(client);
    QObject context;
    bench::StallMeter meter;
    double longestStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto store = std::make_unique<db::AppDatabase>(dir.filePath(QStringLiteral("tavrik.db")));
        storedRows(*store, table);
        state.ResumeTiming();

        meter.start();
        wait(sync::pullChanges(*store, endpoint, &context));
        longestStall = std::max(longestStall, meter.stopMs());

        state.PauseTiming();
        const qint64 stored = storedRows(*store, table);
        store->close().waitForFinished();
        if (stored != rows) {
            state.SkipWithError(("stored " + std::to_string(stored) + " rows").c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["answer_mb"] = double(body.size()) / (1024.0 * 1024.0);
    state.counters["peak_memory_mb"] = peakMemoryMb();
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_IdleEventLoop(benchmark::State& state)
{
    bench::StallMeter meter;
    double longestStall = 0;
    for (auto _ : state) {
        meter.start();
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        longestStall = std::max(longestStall, meter.stopMs());
    }
    state.counters["longest_stall_ms"] = longestStall;
}

void BM_FirstPullOfAHundredThousandTasks(benchmark::State& state)
{
    static const std::string body = firstPullOfTasks();
    pullInto(state, body, QStringLiteral("tasks"), taskCount);
}

void BM_PullOfTagsNearTheLimit(benchmark::State& state)
{
    static qint64 count = 0;
    static const std::string body =
        answerOfTags(size_t(api::ApiClient::maxSyncAnswerBytes) - 1024 * 1024, count);
    pullInto(state, body, QStringLiteral("tags"), count);
}

// The main window as main starts it, signed in to an account that holds nothing yet but its main lists.
class OpenWindow : public test::ShellFixture {
public:
    explicit OpenWindow(const QString& tab)
        : owner(server.createSignedInUser("ana@example.org"))
    {
        secureStore.set(QStringLiteral("access"), QString::fromStdString(owner.tokens.access));
        secureStore.set(QStringLiteral("refresh"), QString::fromStdString(owner.tokens.refresh));
        desktop = windows::DesktopPlatform{
            .tray = &tray,
            .hotkeys = &hotkeys,
            .launchAtStartup = &launchAtStartup,
            .installMessageHandler =
                [this](auto handler) { return appServices->setWindowMessageHandler(std::move(handler)); },
        };
        test::await(ui::startMainWindow(ui::startStepsOf(*appServices,
                                                         [this](bool autostart) {
                                                             root = std::make_unique<ui::TavrikApp>(
                                                                 *appServices, autostart, brightness,
                                                                 &desktop);
                                                             root->show();
                                                         }),
                                        {QStringLiteral("tavrik")}));
        test::waitUntil([this] { return shell() != nullptr; });
        test::waitUntil(
            [this] { return appServices->syncServiceProvider.read().state() == sync::SyncState::synced; });
        // The remaining tabs are made a second after the first frame.
        timers.advance(std::chrono::seconds(1));
        test::drainEvents();
        shell()->select(tab);
        test::drainEvents();
    }
    ~OpenWindow() { root.reset(); }

    ui::AppShell* shell() const { return root ? root->findChild<ui::AppShell*>() : nullptr; }
    QString mainListId()
    {
        const auto& main = appServices->mainListProvider.value();
        return main.hasData() && *main.data ? (*main.data)->id : QString();
    }
    qint64 storedTasks()
    {
        return wait(appServices->databaseProvider.read().read([](sql::Connection& c) {
            return sql::integerOf(c.selectOne(QStringLiteral("SELECT COUNT(*) FROM tasks"))->at(0));
        }));
    }

    // The account's tasks on the server, three in seven of them in the main list: a third due today, a
    // third over the four months around it and a third without a day, as a used account holds them.
    void seedAccount(const QString& mainList, int tasks)
    {
        for (int n = 0; n < 40; ++n) {
            Json list = syncedRow(idOf("l", n));
            list.update(Json{{"name", "List " + std::to_string(n)}, {"color", "#1fa06b"}, {"position", n}});
            server.seedRow(owner.id, "tasklist", list);
        }
        const QDate today = QDate::currentDate();
        for (int n = 0; n < tasks; ++n) {
            Json row = serverTask(n);
            row["list"] = n % 7 < 3 ? mainList.toStdString() : idOf("l", n % 40);
            const int kind = n % 30;
            row["scheduled_date"] =
                kind < 10   ? Json(today.toString(Qt::ISODate).toStdString())
                : kind < 20 ? Json(today.addDays((n * 7919) % 241 - 120).toString(Qt::ISODate).toStdString())
                            : Json(nullptr);
            if (n % 5 == 0)
                row["title"] = "Call the supplier about order " + std::to_string(n) +
                               ", confirm the new delivery window with the warehouse and put the answer in "
                               "the shared sheet before the weekly review";
            if (n % 4 == 0)
                row["description"] = "Asked twice already.\nThe order number is on the last invoice.";
            server.seedRow(owner.id, "task", row);
        }
    }

private:
    testserver::SignedInUser owner;
    test::StillBrightness brightness;
    test::FakeTray tray;
    test::FakeHotkeys hotkeys;
    test::FakeLaunchAtStartup launchAtStartup;
    windows::DesktopPlatform desktop;
    std::unique_ptr<ui::TavrikApp> root;
};

void BM_FirstPullIntoTheWindow(benchmark::State& state)
{
    static const QString shownTabs[] = {ui::tabs::today, ui::tabs::lists, ui::tabs::calendar};
    double longestStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenWindow window(shownTabs[state.range(0)]);
        const QString mainList = window.mainListId();
        window.seedAccount(mainList, taskCount);
        const qint64 before = window.storedTasks();
        bench::StallMeter meter;
        state.ResumeTiming();

        meter.start();
        wait(window.appServices->syncServiceProvider.read().sync());
        // The screens follow the pull on the event loop: the live queries read again, the views take
        // their rows and lay them out. A user's window stays open meanwhile.
        QEventLoop settle;
        QTimer::singleShot(3000, &settle, &QEventLoop::quit);
        settle.exec();
        longestStall = std::max(longestStall, meter.stopMs());

        state.PauseTiming();
        const qint64 stored = window.storedTasks() - before;
        if (mainList.isEmpty() || stored != taskCount) {
            state.SkipWithError(("stored " + std::to_string(stored) + " tasks").c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["peak_memory_mb"] = peakMemoryMb();
}

BENCHMARK(BM_IdleEventLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FirstPullOfAHundredThousandTasks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PullOfTagsNearTheLimit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FirstPullIntoTheWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1);

} // namespace
