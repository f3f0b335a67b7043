#include "../tests/features/shell/shell_fixture.h"

#include "features/search/search_controller.h"
#include "features/search/search_results_view.h"
#include "features/search/search_screen.h"
#include "platform/sql/table.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include "support/bench_percentiles.h"

namespace {

using tavrik::bench::percentileMs;

using namespace tavrik;

// TAVRIK_BENCH_TASKS sets another number of tasks.
const int taskCount = qEnvironmentVariableIsSet("TAVRIK_BENCH_TASKS")
                          ? qEnvironmentVariableIntValue("TAVRIK_BENCH_TASKS")
                          : 10000;
constexpr int noteCount = 2000;

const QStringList topics{QStringLiteral("budget review"),    QStringLiteral("dentist appointment"),
                         QStringLiteral("quarterly report"), QStringLiteral("garden tools"),
                         QStringLiteral("flight to Lisbon"), QStringLiteral("تقرير المبيعات"),
                         QStringLiteral("team offsite"),     QStringLiteral("car insurance")};

// One window's container over a store of taskCount tasks and 2,000 notes, made once for all benchmarks.
struct BigStore {
    BigStore()
    {
        Providers& p = *shell.providers;
        const db::TaskList list = test::await(p.repositoryProvider.read().createList(QStringLiteral("Big")));
        const QString listId = list.id;
        const QDateTime start = QDateTime::currentDateTime().addDays(-400);
        test::await(p.databaseProvider.read().run([listId, start](sql::Connection& c) {
            c.execute(QStringLiteral("BEGIN"));
            for (int i = 0; i < taskCount; ++i) {
                db::Task task;
                task.id = QStringLiteral("task-%1").arg(i);
                task.createdAt = task.updatedAt = start.addSecs(i * 60);
                task.listId = listId;
                task.title = QStringLiteral("Task %1 about the %2").arg(i).arg(topics[i % topics.size()]);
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
                note.body = QStringLiteral("Some longer text of the note, line after line.\n").repeated(8) +
                            topics[(i + 2) % topics.size()];
                note.color = QStringLiteral("#1fa06b");
                sql::insert<db::NotesTable>(c, note);
            }
            c.execute(QStringLiteral("COMMIT"));
        }));
        p.databaseProvider.read().notifyChanged();
    }

    test::ShellFixture shell;
};

BigStore& bigStore()
{
    static BigStore* store = new BigStore;
    return *store;
}

// From each keystroke in the search input to the result rows painted, over the whole store.
void BM_KeystrokeToResults(benchmark::State& state)
{
    Providers& providers = *bigStore().shell.providers;
    QWidget window;
    window.resize(480, 800);
    ui::SearchScreen screen(providers, {}, &window);
    screen.resize(window.size());
    window.show();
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
            screen.resultsView()->viewport()->repaint();
            times.push_back(timer.nsecsElapsed());
        }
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
BENCHMARK(BM_KeystrokeToResults)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
