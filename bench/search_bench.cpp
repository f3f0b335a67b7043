/*
 * Times the search screen and task writes over one large store, under Google Benchmark. Both
 * benchmarks take their container from bigStore, which fills the store at first use and keeps it,
 * so rows renamed by one run stay renamed for the next. One benchmark types into the real input
 * and repaints the rows after each key; the other renames tasks and sits in an event loop until a
 * change notice ends the wait. Both collect their own nanosecond samples beside the library's
 * timing and report percentiles of them.
 */
#include "../tests/features/shell/shell_fixture.h"

#include "features/search/search_controller.h"
#include "features/search/search_results_view.h"
#include "features/search/search_screen.h"
#include "platform/sql/table.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include "support/bench_percentiles.h"
#include "support/stall_meter.h"

namespace {

using tavrik::bench::percentileMs;

using namespace tavrik;

// TAVRIK_BENCH_TASKS sets another number of tasks.
const int taskCount = qEnvironmentVariableIsSet("TAVRIK_BENCH_TASKS")
                          ? qEnvironmentVariableIntValue("TAVRIK_BENCH_TASKS")
                          : 10000;
constexpr int noteCount = 2000;

// A row picks its topic by its number modulo the eight entries, so 10,000 tasks put each topic
// into 1,250 titles.
const QStringList topics{QStringLiteral("budget review"),    QStringLiteral("dentist appointment"),
                         QStringLiteral("quarterly report"), QStringLiteral("garden tools"),
                         QStringLiteral("flight to Lisbon"), QStringLiteral("تقرير المبيعات"),
                         QStringLiteral("team offsite"),     QStringLiteral("car insurance")};

// One window's container over a store of taskCount tasks and 2,000 notes, made once for all benchmarks.
struct BigStore {
    BigStore()
    {
        Providers& p = *shell.appServices;
        const db::TaskList list = test::await(p.repositoryProvider.read().createList(QStringLiteral("Big")));
        const QString listId = list.id;
        const QDateTime start = QDateTime::currentDateTime().addDays(-400);
        // One job with its own transaction makes the fill a single commit instead of one per row.
        // The list's id and the start time are copied into the job, so it holds no reference to
        // the constructor's locals.
        test::await(p.databaseProvider.read().run([listId, start](sql::Connection& c) {
            c.execute(QStringLiteral("BEGIN"));
            for (int i = 0; i < taskCount; ++i) {
                db::Task task;
                task.id = QStringLiteral("task-%1").arg(i);
                task.createdAt = task.updatedAt = start.addSecs(i * 60);
                task.listId = listId;
                task.title = QStringLiteral("Task %1 about the %2").arg(i).arg(topics[i % topics.size()]);
                // The transcript's topic is three places on from the title's, so the two differ:
                // task 5 has topic 5 in its title and topic 0, "budget review", only in its
                // transcript.
                task.transcript =
                    i % 5 == 0 ? QStringLiteral("spoken words about %1").arg(topics[(i + 3) % topics.size()])
                               : QString();
                task.position = i + 1;
                task.color = QStringLiteral("#3563e9");
                task.priority = i % 4;
                task.done = i % 3 == 0;
                sql::insert<db::TasksTable>(c, task);
            }
            for (int i = 0; i < noteCount; ++i) {
                db::Note note;
                note.id = QStringLiteral("note-%1").arg(i);
                note.createdAt = note.updatedAt = start.addSecs(i * 90);
                note.title = QStringLiteral("Note %1 on %2").arg(i).arg(topics[(i + 1) % topics.size()]);
                // The topic stands after eight lines of filler, so a match on it lies at the end
                // of the body. It is also one place on from the title's topic.
                note.body = QStringLiteral("Some longer text of the note, line after line.\n").repeated(8) +
                            topics[(i + 2) % topics.size()];
                note.color = QStringLiteral("#1fa06b");
                sql::insert<db::NotesTable>(c, note);
            }
            c.execute(QStringLiteral("COMMIT"));
        }));
        // Announced only after the job was awaited, when the rows are already committed.
        p.databaseProvider.read().notifyChanged();
    }

    test::ShellFixture shell;
};

// The first call fills the store. The object is never deleted, so its Qt members are not torn down
// among the static destructors at exit.
BigStore& bigStore()
{
    static BigStore* store = new BigStore;
    return *store;
}

// From each keystroke in the search input to the result rows painted, over the whole store.
void BM_KeystrokeToResults(benchmark::State& state)
{
    Providers& appServices = *bigStore().shell.appServices;
    QWidget window;
    window.resize(480, 800);
    ui::SearchScreen screen(appServices, {}, &window);
    screen.resize(window.size());
    window.show();
    // With nothing typed yet the results count tasks and notes together, 12,000 by default. Typing
    // before that sum is reached would time searches over a store still loading.
    if (!test::waitUntil([&] { return screen.controller().results().total() == taskCount + noteCount; },
                         60000)) {
        state.SkipWithError("the store never delivered every row");
        return;
    }
    const QString query = QStringLiteral("budget review");

    std::vector<qint64> times;
    std::vector<int> found;
    for (auto _ : state) {
        for (const QChar typed : query) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(screen.input(), typed.toLatin1());
            // repaint() paints before it returns, where update() would only schedule it, so the
            // sample includes the painting.
            screen.resultsView()->viewport()->repaint();
            times.push_back(timer.nsecsElapsed());
        }
        // Emptying the input is kept out of the library's timing and gives each iteration the same
        // start: the first key again searches for "b".
        state.PauseTiming();
        found.push_back(screen.controller().results().total());
        screen.input()->clear();
        screen.resultsView()->viewport()->repaint();
        state.ResumeTiming();
    }
    state.counters["p50_ms"] = percentileMs(times, 0.5);
    state.counters["p95_ms"] = percentileMs(times, 0.95);
    state.counters["found"] = found.empty() ? 0 : found.front();
    std::printf("keystroke to results painted over %d tasks and %d notes: p50 %.2f ms, p95 %.2f ms (%zu "
                "keystrokes)\n",
                taskCount, noteCount, percentileMs(times, 0.5), percentileMs(times, 0.95), times.size());
}
// Twenty iterations of the 13 characters give 260 samples.
BENCHMARK(BM_KeystrokeToResults)->Unit(benchmark::kMillisecond)->Iterations(20);

// One rename of a task, from the write to what it changes shown, and the longest the interface thread
// went without turning its event loop meanwhile. Arg 0 is the baseline, with no search screen open: the
// write is done once every task's live query holds it. Arg 1 has the search screen open on a query the
// renamed tasks come to match: the write is done once the screen's results hold the new title.
void BM_TaskWrite(benchmark::State& state)
{
    const bool searchOpen = state.range(0) == 1;
    Providers& appServices = *bigStore().shell.appServices;
    auto& allTasks = appServices.allTasksProvider;
    if (!test::waitUntil([&] { return !allTasks.value().loading && allTasks.value().data; }, 60000)) {
        state.SkipWithError("the store never delivered every task");
        return;
    }
    QWidget window;
    window.resize(480, 800);
    // Declared after window, so it is destroyed first and leaves its parent's list of children
    // before window deletes those that remain.
    std::unique_ptr<ui::SearchScreen> screen;
    // The two runs share the store, so each has a marker of its own: titles left by the baseline
    // hold "marker0" and do not match the search for "marker1".
    const QString marker = QStringLiteral("marker%1").arg(searchOpen ? 1 : 0);
    if (searchOpen) {
        screen = std::make_unique<ui::SearchScreen>(appServices, ui::TaskRowHooks{}, &window);
        screen->resize(window.size());
        window.show();
        for (const QChar typed : marker)
            QTest::keyClick(screen->input(), typed.toLatin1());
        // Waits for the controller to hold the whole marker, so that the typing does not run into
        // the first timed write.
        if (!test::waitUntil([&] { return screen->controller().query() == marker; }, 60000)) {
            state.SkipWithError("the search screen never took the query");
            return;
        }
    }

    bench::StallMeter meter;
    std::vector<qint64> times;
    std::vector<qint64> stalls;
    int renamed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Steps through the ids by a prime, giving 0, 7919, 5838, 3757 for 10,000 tasks. Ids must
        // not repeat within a run, since the search branch expects one more match after each
        // write.
        const QString id = QStringLiteral("task-%1").arg((renamed * 7919) % taskCount);
        const db::Task task = *test::await(appServices.repositoryProvider.read().getTask(id));
        const QString title = QStringLiteral("Renamed %1 %2").arg(renamed).arg(marker);
        // Raised before the write, so the notice handler below reads it as the number of matches
        // due: 1 for the first rename.
        ++renamed;
        QEventLoop loop;
        QMetaObject::Connection shown;
        if (searchOpen) {
            ui::SearchController& controller = screen->controller();
            // Connected before the write, so that its notice cannot be missed.
            shown = QObject::connect(&controller, &ui::SearchController::resultsChanged, &loop, [&] {
                const ui::SearchResults& results = controller.results();
                // The count is a cheap first test; the titles are compared only when it fits. Each
                // result is an index into the corpus's tasks.
                if (int(results.tasks.size()) != renamed)
                    return;
                for (const int found : results.tasks)
                    if (results.corpus->tasks()[std::size_t(found)]->title == title)
                        loop.quit();
            });
        } else {
            shown = QObject::connect(&allTasks, &ui::ProviderNotifier::changed, &loop, [&] {
                if (!allTasks.value().loading)
                    loop.quit();
            });
        }
        // The loop is the timer's context, so a timer still pending when the iteration ends dies
        // with it. Its exit code 1 tells a timeout from quit(), which returns 0.
        QTimer::singleShot(60000, &loop, [&] { loop.exit(1); });
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        meter.start();
        appServices.repositoryProvider.read().updateTask(task, {.title = title});
        const int failed = loop.exec();
        times.push_back(timer.nsecsElapsed());
        stalls.push_back(meter.stopNs());

        state.PauseTiming();
        QObject::disconnect(shown);
        if (failed != 0) {
            state.SkipWithError("the write never showed");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["p50_ms"] = percentileMs(times, 0.5);
    state.counters["p95_ms"] = percentileMs(times, 0.95);
    state.counters["stall_p50_ms"] = percentileMs(stalls, 0.5);
    state.counters["stall_max_ms"] = percentileMs(stalls, 1.0);
    std::printf("task write over %d tasks, %s: write to shown p50 %.2f ms, p95 %.2f ms; longest stall "
                "p50 %.2f ms, max %.2f ms (%zu writes)\n",
                taskCount, searchOpen ? "search screen open" : "baseline, no search screen",
                percentileMs(times, 0.5), percentileMs(times, 0.95), percentileMs(stalls, 0.5),
                percentileMs(stalls, 1.0), times.size());
}
// Each run counts its renames from 0, so both rename the same 20 tasks and the second replaces the
// titles of the first.
BENCHMARK(BM_TaskWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
