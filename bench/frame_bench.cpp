// The main screen frame signed in over 10,000 tasks across 100 lists (TAVRIK_BENCH_TASKS sets another
// number; TAVRIK_BENCH_BIG_LIST puts nine in ten of them in the main list, or with the value "other" in the
// first of the other lists, and spreads the rest over the remaining lists, as a user's tasks pile up), in a
// store that has been used (bench/support/used_store.h; TAVRIK_BENCH_SEED=bare for plain undated tasks):
// switching tabs, opening the drawer, opening each list for the first time from the lists screen, opening
// the longest other list, opening a list while the start's reads still run, and ticking a row of the main
// list 50 or 200 ms after the last tick, each timed from the input event until the changed view has
// painted; a list's open is timed to its first rows, to its whole list known (every row counted and placed,
// whether read yet or still to come) and to its whole list read. Reports the median (p50),
// the 90th and 95th percentiles and the slowest of the iterations, and the process's resident memory and
// its peak when the benchmark ends. Beside them, as the floor under a list's open, the longest list read with
// SQLite alone.
#include "support/used_store.h"

#include "desktop_fakes.h"
#include "shell_fixture.h"
#include "still_brightness.h"

#include "features/drawer/app_drawer.h"
#include "features/home/card_header.h"
#include "features/home/home_screen.h"
#include "features/home/list_card.h"
#include "features/home/lists_screen.h"
#include "features/home/main_section.h"
#include "features/lists/list_screen.h"
#include "features/shared/master_detail.h"
#include "features/shell/app_shell.h"
#include "features/shell/app_start.h"
#include "features/shell/shell_tabs.h"
#include "features/shell/tavrik_app.h"
#include "features/tasks/task_list_model.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"
#include "windows/desktop_integration.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace tavrik::ui {
namespace {

const int taskCount = qEnvironmentVariableIsSet("TAVRIK_BENCH_TASKS")
                          ? qEnvironmentVariableIntValue("TAVRIK_BENCH_TASKS")
                          : 10000;
// Where nine in ten tasks stand, if anywhere.
enum class BigList { none, main, other };
const BigList bigList = !qEnvironmentVariableIsSet("TAVRIK_BENCH_BIG_LIST") ? BigList::none
                        : qEnvironmentVariable("TAVRIK_BENCH_BIG_LIST") == QLatin1String("other")
                            ? BigList::other
                            : BigList::main;
constexpr int listCount = 100;
// TAVRIK_BENCH_SEED=bare seeds plain undated tasks alone, the baseline beside a store that has been used.
const bool bareStore = qEnvironmentVariable("TAVRIK_BENCH_SEED") == QLatin1String("bare");
const QString mainListId = QStringLiteral("bench-list-000");
// The list that holds nine in ten tasks with TAVRIK_BENCH_BIG_LIST=other.
const QString bigOtherListId = QStringLiteral("bench-list-001");
constexpr int iterations = 300;

// Seen once a paint event reached a widget the probe waits for; the window has flushed that paint by the
// time the event loop returns.
class PaintProbe final : public QObject {
public:
    using Awaited = std::function<bool(QWidget* painted)>;

    PaintProbe() { qApp->installEventFilter(this); }
    ~PaintProbe() override { qApp->removeEventFilter(this); }

    // The target or a widget inside it.
    void watch(QWidget* target)
    {
        watchFor([target = QPointer<QWidget>(target)](QWidget* painted) {
            return target && (painted == target || target->isAncestorOf(painted));
        });
    }
    // A widget that may not exist yet, told by what it is at the moment it paints.
    void watchFor(Awaited awaited)
    {
        m_awaited = std::move(awaited);
        m_painted = false;
    }
    // Runs the event loop until the awaited widget has painted; false after the limit without it: a slow
    // view is reported, not skipped.
    bool waitForPaint(qint64 limitMs = 10000)
    {
        return runUntil([this] { return m_painted; }, limitMs);
    }
    // Runs the event loop until done says so; false after the limit without it.
    static bool runUntil(const std::function<bool()>& done, qint64 limitMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > limitMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            // Deletions that the application's running event loop would carry out in the same turn;
            // a loop driven from here leaves them waiting.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_awaited && watched->isWidgetType() &&
            m_awaited(static_cast<QWidget*>(watched)))
            m_painted = true;
        return false;
    }

private:
    Awaited m_awaited;
    bool m_painted = false;
};

// The main window as main starts it, signed in, over a store that already holds the tasks.
class SignedInWindow : public test::ShellFixture {
public:
    // Settled: the start's work is done before the window counts as standing. Otherwise the window stands
    // as a user first sees it: synced, its first second past, its reads still running.
    enum class Start { settled, fresh };

    explicit SignedInWindow(Start start = Start::settled)
    {
        storeSignIn();
        seedTasks();
        resetPeakMemory();
        desktop = windows::DesktopPlatform{
            .tray = &tray,
            .hotkeys = &hotkeys,
            .launchAtStartup = &launchAtStartup,
            .installMessageHandler =
                [this](auto handler) { return appServices->setWindowMessageHandler(std::move(handler)); },
        };
        test::await(startMainWindow(startStepsOf(*appServices,
                                                 [this](bool autostart) {
                                                     root = std::make_unique<TavrikApp>(
                                                         *appServices, autostart, brightness, &desktop);
                                                     root->show();
                                                 }),
                                    {QStringLiteral("tavrik")}));
        test::waitUntil([this] { return shell() != nullptr; });
        test::waitUntil(
            [this] { return appServices->syncServiceProvider.read().state() == sync::SyncState::synced; });
        // Onboarding looks at the sync state on virtual time, and the window follows its tasks for the
        // celebration a second after its first frame.
        timers.advance(std::chrono::seconds(1));
        if (start == Start::fresh)
            return;
        // After the sync the start arms the reminders from the tasks with a reminder: the window
        // stands once the seeded reminder is armed.
        test::waitUntil([this] { return notifications.scheduleCount > 0; }, 120000);
        // A long list shows its first part before the rest, which is read aside: the window stands once
        // the reads under way have come in.
        test::await(appServices->databaseProvider.read().read([](sql::Connection&) {}));
        test::drainEvents();
        test::await(appServices->databaseProvider.read().readAside([](sql::Connection&) {}));
        test::drainEvents();
        test::waitUntil(
            [this] {
                const auto& tasks = appServices->tasksOfListProvider(mainListId).value();
                return tasks.hasData() && !tasks.loading;
            },
            120000);
        test::drainEvents();
    }
    ~SignedInWindow() { root.reset(); }

    AppShell* shell() const { return root ? root->findChild<AppShell*>() : nullptr; }
    QString storePath() const { return dir.filePath(QStringLiteral("tavrik.db")); }

    // The live tasks of a list as the file holds them, read outside any timed step on a connection of its
    // own, so that no job of the window's store waits for it or holds it up.
    int liveTasksOf(const QString& listId)
    {
        const auto db = sql::Connection::open(dir.filePath(QStringLiteral("tavrik.db")));
        const auto count = db->selectOne(
            QStringLiteral("SELECT count(*) FROM tasks WHERE list_id = ? AND deleted_at IS NULL"), {listId});
        return int(sql::integerOf(count->at(0)));
    }

private:
    // The peak then counts from the window's start, not from the seeding of the store.
    static void resetPeakMemory()
    {
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        if (clearRefs.open(QIODevice::WriteOnly))
            clearRefs.write("5");
    }

    // Written straight into the file before the window opens, as an earlier run would have left them:
    // nothing is queued for the server.
    void seedTasks()
    {
        db::AppDatabase store(dir.filePath(QStringLiteral("tavrik.db")));
        test::await(store.run([](sql::Connection& db) {
            // The main list and 99 others, each holding an equal share of the tasks or, with a big list, that
            // list nine in ten and the others the rest.
            bench::UsedStore used{.tasks = taskCount, .lists = listCount, .bare = bareStore};
            switch (bigList) {
            case BigList::none:
                break;
            case BigList::main:
                used.listOfTask =
                    QStringLiteral("CASE WHEN i % 10 = 0 THEN printf('bench-list-%03d', 1 + i / 10 "
                                   "% 99) ELSE 'bench-list-000' END");
                break;
            case BigList::other:
                // The rest over the main list and lists 2 to 99.
                used.listOfTask = QStringLiteral("CASE WHEN i % 10 = 0 THEN printf('bench-list-%03d', "
                                                 "CASE WHEN i / 10 % 99 = 0 THEN 0 ELSE 1 + i / 10 % 99 END) "
                                                 "ELSE 'bench-list-001' END");
                break;
            }
            bench::seedUsedStore(db, used);
            db.transaction([&db] {
                // One reminder, in 2100, tells when the start has armed them.
                db.exec(QStringLiteral(
                    "UPDATE tasks SET reminder_at = 4102444800 WHERE id = 'bench-task-00001'"));
                db.exec(QStringLiteral("INSERT INTO key_values (key, value) VALUES ('onboarded', '1')"));
            });
        }));
        test::await(store.close());
    }

    test::StillBrightness brightness;
    test::FakeTray tray;
    test::FakeHotkeys hotkeys;
    test::FakeLaunchAtStartup launchAtStartup;
    windows::DesktopPlatform desktop;
    std::unique_ptr<TavrikApp> root;
};

double percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(fraction * double(samples.size())))];
}

// Kilobytes of a "Vm…" line of /proc/self/status.
double statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').front().toDouble();
    }
    return 0;
}

// The rows of the list shown in the detail pane.
const TaskListModel* listModelIn(const MasterDetailLayout* panes)
{
    auto* page = qobject_cast<ListScreen*>(panes->currentPage());
    auto* rows = page ? page->findChild<TaskRowsView*>() : nullptr;
    return rows ? qobject_cast<const TaskListModel*>(rows->model()) : nullptr;
}

// Which rows of a list count: those whose tasks are read, or those too that stand for tasks still to come.
enum class RowsCounted { read, toCome };

// The rows of the list of that id painted, with at least that many of its tasks in them, in the detail
// pane.
bool paintsRowsOfList(QWidget* painted, const MasterDetailLayout* panes, const QString& listId,
                      int atLeast = 1, RowsCounted counted = RowsCounted::read)
{
    auto* rows = qobject_cast<TaskRowsView*>(painted->parentWidget());
    if (!rows || painted != rows->viewport() || !panes->isAncestorOf(rows))
        return false;
    const auto* model = qobject_cast<const TaskListModel*>(rows->model());
    auto* page = qobject_cast<ListScreen*>(panes->currentPage());
    if (!model || !page || page->controller().listId() != listId || !page->isAncestorOf(rows))
        return false;
    const int shown = model->taskRowCount() + (counted == RowsCounted::toCome ? model->rowsToComeCount() : 0);
    return model->taskRowCount() > 0 && shown >= atLeast;
}

class FrameBench : public benchmark::Fixture {
public:
    // Fixtures are made when the benchmarks are registered, before the application exists.
    void SetUp(const benchmark::State&) override
    {
        window = std::make_unique<SignedInWindow>();
        probe = std::make_unique<PaintProbe>();
        samples.clear();
        knownSamples.clear();
        readSamples.clear();
    }
    void TearDown(const benchmark::State&) override
    {
        probe.reset();
        window.reset();
    }

protected:
    // Times one input until the target has painted; the sample is in milliseconds.
    template <class Input>
    void measure(benchmark::State& state, QWidget* target, Input&& input)
    {
        probe->watch(target);
        measureUntilAwaited(state, std::forward<Input>(input));
    }
    // Times one input until the paint that the probe awaits.
    template <class Input>
    void measureUntilAwaited(benchmark::State& state, Input&& input)
    {
        QElapsedTimer timer;
        timer.start();
        input();
        if (!probe->waitForPaint()) {
            state.SkipWithError("the view never painted");
            return;
        }
        const qint64 elapsed = timer.nsecsElapsed();
        state.SetIterationTime(double(elapsed) / 1e9);
        samples.push_back(double(elapsed) / 1e6);
    }

    // Times one input until the first rows of the list have painted in the panes, the sample, then until
    // its whole list has painted known, every row counted and placed, and on until every row is read.
    template <class Input>
    void measureListOpen(benchmark::State& state, const MasterDetailLayout* panes, const QString& listId,
                         int wholeRows, Input&& input)
    {
        QElapsedTimer timer;
        std::optional<qint64> first;
        probe->watchFor([&](QWidget* painted) {
            if (!paintsRowsOfList(painted, panes, listId))
                return false;
            if (!first)
                first = timer.nsecsElapsed();
            return paintsRowsOfList(painted, panes, listId, wholeRows, RowsCounted::toCome);
        });
        timer.start();
        input();
        // A whole long list may take long: it is reported, however slow.
        if (!probe->waitForPaint(120000) || !first) {
            state.SkipWithError("the whole list never painted");
            return;
        }
        const qint64 known = timer.nsecsElapsed();
        // Rows to come take their tasks where they stand: off screen, nothing need paint again.
        const auto read = [&] {
            const TaskListModel* model = listModelIn(panes);
            return model && model->taskRowCount() >= wholeRows;
        };
        if (!PaintProbe::runUntil(read, 120000)) {
            state.SkipWithError("the whole list was never read");
            return;
        }
        state.SetIterationTime(double(*first) / 1e9);
        samples.push_back(double(*first) / 1e6);
        knownSamples.push_back(double(known) / 1e6);
        readSamples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    void report(benchmark::State& state)
    {
        state.counters["p50_ms"] = percentile(samples, 0.5);
        state.counters["p90_ms"] = percentile(samples, 0.9);
        state.counters["p95_ms"] = percentile(samples, 0.95);
        state.counters["max_ms"] = percentile(samples, 1.0);
        if (!knownSamples.empty()) {
            state.counters["known_p50_ms"] = percentile(knownSamples, 0.5);
            state.counters["known_max_ms"] = percentile(knownSamples, 1.0);
            state.counters["read_p50_ms"] = percentile(readSamples, 0.5);
            state.counters["read_max_ms"] = percentile(readSamples, 1.0);
        }
        state.counters["VmRSS_MB"] = statusKilobytes("VmRSS:") / 1024;
        state.counters["VmHWM_MB"] = statusKilobytes("VmHWM:") / 1024;
        state.counters["RssAnon_MB"] = statusKilobytes("RssAnon:") / 1024;
        state.counters["RssFile_MB"] = statusKilobytes("RssFile:") / 1024;
    }

    void openListRounds(benchmark::State& state, const QString& listId);

    std::unique_ptr<SignedInWindow> window;
    std::unique_ptr<PaintProbe> probe;
    std::vector<double> samples;
    std::vector<double> knownSamples;
    std::vector<double> readSamples;
};

BENCHMARK_DEFINE_F(FrameBench, SwitchTab)(benchmark::State& state)
{
    AppShell* shell = window->shell();
    for (auto _ : state) {
        // The destinations are made anew at every switch; each round goes on to the next tab.
        const QList<QToolButton*> destinations = shell->destinations();
        const QStringList keys = shell->tabKeys();
        const int next = int((keys.indexOf(shell->selectedKey()) + 1) % keys.size());
        QToolButton* destination = destinations[next];
        QWidget* view = shell->tabView(destination->property("tabKey").toString());
        measure(state, view, [destination] { QTest::mouseClick(destination, Qt::LeftButton); });
    }
    report(state);
}
BENCHMARK_REGISTER_F(FrameBench, SwitchTab)
    ->UseManualTime()
    ->Iterations(iterations)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(FrameBench, OpenDrawer)(benchmark::State& state)
{
    AppShell* shell = window->shell();
    AppDrawer* drawer = shell->drawer();
    for (auto _ : state) {
        QWidget* menuButton = nullptr;
        for (QWidget* candidate : shell->findChildren<QWidget*>(QStringLiteral("shellMenuButton"))) {
            if (candidate->isVisible())
                menuButton = candidate;
        }
        if (!menuButton) {
            state.SkipWithError("no menu button on the shown tab");
            break;
        }
        measure(state, drawer, [menuButton] { QTest::mouseClick(menuButton, Qt::LeftButton); });
        // Closing is not timed: manual time counts only what measure() reports.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : drawer, Qt::Key_Escape);
        probe->watch(shell);
        if (drawer->isVisible() || !probe->waitForPaint()) {
            state.SkipWithError("the drawer did not close");
            break;
        }
    }
    report(state);
}
BENCHMARK_REGISTER_F(FrameBench, OpenDrawer)
    ->UseManualTime()
    ->Iterations(iterations)
    ->Unit(benchmark::kMillisecond);

// The click lands where a user aims: on the card's title, in whatever widget is there.
void clickTitle(ListCard* card)
{
    const QPoint aim = card->header()->geometry().center();
    QWidget* under = card->childAt(aim) ? card->childAt(aim) : card;
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(card, aim));
}

QScrollArea* scrollAreaAround(QWidget* widget)
{
    for (QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(outer))
            return scroll;
    }
    return nullptr;
}

// From a click on a list's card on the lists screen until the list's rows have painted in the detail pane,
// each list opened once: a list opened before would find its rows already read.
BENCHMARK_DEFINE_F(FrameBench, OpenEachListFromListsScreen)(benchmark::State& state)
{
    AppShell* shell = window->shell();
    shell->select(tabs::lists);
    MasterDetailTab* tab = shell->masterDetailTab(tabs::lists);
    QSet<QString> opened;
    const auto nextCard = [&]() -> ListCard* {
        for (ListCard* card : tab->findChildren<ListCard*>()) {
            if (card->isVisible() && !opened.contains(card->list().id))
                return card;
        }
        return nullptr;
    };
    test::waitUntil([&] { return nextCard() != nullptr; });
    if (!nextCard() || !tab->twoPanes()) {
        state.SkipWithError("no list card beside a detail pane");
        return;
    }
    for (auto _ : state) {
        ListCard* card = nextCard();
        if (!card) {
            state.SkipWithError("fewer lists than iterations");
            break;
        }
        const QString listId = card->list().id;
        opened.insert(listId);
        const int wholeRows = window->liveTasksOf(listId);
        // A user scrolls the card into sight first; that is not timed.
        if (QScrollArea* scroll = scrollAreaAround(card))
            scroll->ensureWidgetVisible(card);
        test::drainEvents();
        MasterDetailLayout* panes = tab->twoPanes();
        measureListOpen(state, panes, listId, wholeRows, [card] { clickTitle(card); });
        if (!qobject_cast<ListScreen*>(panes->currentPage())) {
            state.SkipWithError("the list did not open");
            break;
        }
        // Closing is not timed.
        panes->close();
        probe->watch(tab);
        probe->waitForPaint();
    }
    report(state);
}
// The lists screen shows every list but the main one.
BENCHMARK_REGISTER_F(FrameBench, OpenEachListFromListsScreen)
    ->UseManualTime()
    ->Iterations(listCount - 1)
    ->Unit(benchmark::kMillisecond);

// Opens a list in the lists screen's detail pane, from the call a card's click makes, as many times as the
// state runs, timed to its first rows and to its whole list. Each round closes the pane again, so only the
// first round finds no view of the list standing before it.
void FrameBench::openListRounds(benchmark::State& state, const QString& listId)
{
    AppShell* shell = window->shell();
    shell->select(tabs::lists);
    MasterDetailTab* tab = shell->masterDetailTab(tabs::lists);
    test::drainEvents();
    MasterDetailLayout* panes = tab->twoPanes();
    // The call is made from inside the lists pane, where a card makes it; the cards need not be shown yet.
    auto* lists = tab->findChild<ListsScreen*>();
    if (!panes || !lists) {
        state.SkipWithError("no lists screen beside a detail pane");
        return;
    }
    const int wholeRows = window->liveTasksOf(listId);
    for (auto _ : state) {
        measureListOpen(state, panes, listId, wholeRows,
                        [lists, listId] { openDetail(lists, QStringLiteral("list"), listId); });
        panes->close();
        probe->watch(tab);
        probe->waitForPaint();
    }
    report(state);
}

// The main list: with a big main list, the open of the list that holds most tasks, read at start.
BENCHMARK_DEFINE_F(FrameBench, OpenMainList)(benchmark::State& state)
{
    openListRounds(state, mainListId);
}
BENCHMARK_REGISTER_F(FrameBench, OpenMainList)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The first open of the other list that holds most tasks (with TAVRIK_BENCH_BIG_LIST=other, nine in ten),
// read for the first time: each repetition starts a window of its own.
BENCHMARK_DEFINE_F(FrameBench, OpenLongestOtherList)(benchmark::State& state)
{
    openListRounds(state, bigOtherListId);
}
BENCHMARK_REGISTER_F(FrameBench, OpenLongestOtherList)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// The floor under the open of the list that holds most tasks: its rows read in the list's order with SQLite
// alone, on a connection of its own, every column stepped through and its texts copied out, nothing kept.
BENCHMARK_DEFINE_F(FrameBench, BareReadOfLongestList)(benchmark::State& state)
{
    const QString listId = bigList == BigList::other ? bigOtherListId : mainListId;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    const QByteArray path = QFile::encodeName(window->storePath());
    const QByteArray id = listId.toUtf8();
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "SELECT rowid, * FROM tasks WHERE list_id = ? AND deleted_at IS NULL"
                           " ORDER BY position, created_at, rowid",
                           -1, &statement, nullptr) != SQLITE_OK) {
        state.SkipWithError("the store could not be read");
        sqlite3_close(db);
        return;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        sqlite3_bind_text(statement, 1, id.constData(), int(id.size()), SQLITE_STATIC);
        qint64 read = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                if (sqlite3_column_type(statement, column) == SQLITE_TEXT)
                    read += QString::fromUtf8(
                                reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                sqlite3_column_bytes(statement, column))
                                .size();
                else
                    read += sqlite3_column_int64(statement, column);
            }
        }
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(read);
        const qint64 elapsed = timer.nsecsElapsed();
        state.SetIterationTime(double(elapsed) / 1e9);
        samples.push_back(double(elapsed) / 1e6);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    report(state);
}
BENCHMARK_REGISTER_F(FrameBench, BareReadOfLongestList)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// A list opened as a user's first gesture: its window synced, its first second past, and what the start
// reads in the background still running.
class FreshStartBench : public FrameBench {
public:
    void SetUp(const benchmark::State&) override
    {
        window = std::make_unique<SignedInWindow>(SignedInWindow::Start::fresh);
        probe = std::make_unique<PaintProbe>();
        samples.clear();
        knownSamples.clear();
        readSamples.clear();
    }
};

BENCHMARK_DEFINE_F(FreshStartBench, OpenListAtStart)(benchmark::State& state)
{
    openListRounds(state, QStringLiteral("bench-list-050"));
}
BENCHMARK_REGISTER_F(FreshStartBench, OpenListAtStart)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

// From a click on the check box of a row of the main list on the Today tab until that row has painted
// with its new state, while the rest of the window follows the write; each round undoes the one before.
// The argument is the time from one click to the next, in milliseconds: a user ticking quickly, or at ease.
BENCHMARK_DEFINE_F(FrameBench, TickMainListRow)(benchmark::State& state)
{
    AppShell* shell = window->shell();
    shell->select(tabs::today);
    auto* home = qobject_cast<HomeScreen*>(shell->tabView(tabs::today));
    TaskListView* list = home ? home->mainSection()->listView() : nullptr;
    const auto firstTask = [list]() -> const TaskRowInfo* {
        const TaskListModel& model = list->controller().model();
        for (int row = 0; row < model.taskRowCount(); ++row) {
            if (!model.infoAt(row)->isGroupHeader())
                return model.infoAt(row);
        }
        return nullptr;
    };
    if (!list || !test::waitUntil([&] { return firstTask() != nullptr; })) {
        state.SkipWithError("no task on the main list");
        return;
    }
    TaskRowsView* rows = list->rows();
    const TaskListModel& model = list->controller().model();
    const QString taskId = firstTask()->task.id;
    const auto isDone = [&model, taskId]() -> std::optional<bool> {
        const int row = model.rowOf(taskId);
        return row < 0 ? std::nullopt : std::optional(model.infoAt(row)->task.done);
    };
    test::drainEvents();
    const qint64 spacingMs = state.range(0);
    QElapsedTimer sinceClick;
    for (auto _ : state) {
        // A long list lays its rows out in batches once it has them; a user clicks a row that stands.
        const auto tick = [&] { return rows->partRect(taskId, TaskRowPart::checkBox); };
        const auto standsUnderTick = [&] {
            const int row = model.rowOf(taskId);
            return row >= 0 && rows->viewport()->rect().contains(tick()) &&
                   rows->indexAt(tick().center()) == model.index(row);
        };
        if (!test::waitUntil(standsUnderTick, 60000)) {
            state.SkipWithError("the ticked row is not shown");
            break;
        }
        const std::optional<bool> wasDone = isDone();
        probe->watchFor([rows, isDone, wasDone](QWidget* painted) {
            return painted == rows->viewport() && isDone() != wasDone;
        });
        // The next click comes when the user makes it, whatever the last write still moves elsewhere in the
        // window; the wait for it is not timed.
        while (sinceClick.isValid() && sinceClick.elapsed() < spacingMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        sinceClick.start();
        measureUntilAwaited(state, [rows, at = tick().center()] {
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
        });
    }
    report(state);
}
BENCHMARK_REGISTER_F(FrameBench, TickMainListRow)
    ->UseManualTime()
    ->Arg(50)
    ->Arg(200)
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavrik::ui
