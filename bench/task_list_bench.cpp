#include "../tests/features/shell/shell_fixture.h"
#include "support/stall_meter.h"

#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"
#include "platform/sql/table.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include <algorithm>

namespace {

using namespace tavrik;

// TAVRIK_BENCH_TASKS sets another number of tasks.
const int taskCount = qEnvironmentVariableIsSet("TAVRIK_BENCH_TASKS")
                          ? qEnvironmentVariableIntValue("TAVRIK_BENCH_TASKS")
                          : 10000;

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// One window's container over a store holding a list of taskCount tasks, made once for all benchmarks.
struct BigList {
    BigList()
    {
        Providers& p = *shell.appServices;
        list = test::await(p.repositoryProvider.read().createList(QStringLiteral("Big")));
        const QString listId = list.id;
        const QDateTime now = QDateTime::currentDateTime();
        QStringList tagIds;
        for (const char* name : {"home", "work", "errands"})
            tagIds << test::await(p.repositoryProvider.read().createTag(QString::fromLatin1(name))).id;
        test::await(p.databaseProvider.read().run([listId, now, tagIds](sql::Connection& c) {
            c.execute(QStringLiteral("BEGIN"));
            for (int i = 0; i < taskCount; ++i) {
                db::Task task;
                task.id = QStringLiteral("bench-%1").arg(i);
                task.createdAt = now;
                task.updatedAt = now;
                task.listId = listId;
                // A used store: a third of the titles wrap onto two or three lines, some tasks are
                // dated, carried over or tagged.
                task.title =
                    QStringLiteral("Task number %1 with a title long enough to need some room").arg(i);
                if (i % 3 == 0)
                    task.title += QStringLiteral(", and then a good deal more of it, so that it wraps onto "
                                                 "the next line of the row")
                                      .repeated(1 + i % 2);
                if (i % 4 == 0)
                    task.scheduledDate = now.addDays(-(i % 9));
                if (i % 11 == 0)
                    task.carriedSince = now.addDays(-2);
                if (i % 5 == 0)
                    task.tagIds = QStringLiteral("[\"%1\"]").arg(tagIds[i % tagIds.size()]);
                task.position = i + 1;
                task.color = QStringLiteral("#3563e9");
                task.priority = i % 4;
                if (i % 7 == 0)
                    task.source = QStringLiteral("mail");
                sql::insert<db::TasksTable>(c, task);
            }
            c.execute(QStringLiteral("COMMIT"));
        }));
        auto& provider = p.tasksOfListProvider(listId);
        provider.value();
        test::waitUntil([&] { return provider.value().hasData() && !provider.value().loading; }, 60000);
        tasks = provider.value().data.shared();
    }

    test::ShellFixture shell;
    db::TaskList list;
    // The provider's own result, shared as the application's views share it.
    std::shared_ptr<const repo::TaskRecords> tasks;
};

BigList& bigList()
{
    static BigList* list = new BigList;
    return *list;
}

double medianMs(std::vector<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return nanoseconds.empty() ? 0 : double(nanoseconds[nanoseconds.size() / 2]) / 1e6;
}

std::unique_ptr<ui::TaskListView> shownView(QWidget& window)
{
    auto view = std::make_unique<ui::TaskListView>(*bigList().shell.appServices, bigList().list.id);
    view->setParent(&window);
    view->resize(window.size());
    view->setTasks(bigList().tasks);
    view->show();
    view->rows()->viewport()->repaint();
    return view;
}

void BM_FirstPaint(benchmark::State& state)
{
    // The store is seeded and read before the first round is timed.
    bigList();
    QWidget window;
    window.resize(480, 800);
    window.show();
    for (auto _ : state) {
        auto view = shownView(window);
        benchmark::DoNotOptimize(view.get());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.counters["rss_mb"] = residentMegabytes();
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

// The baseline beside it: a bare QListView showing the same number of titles, each one line high, so
// that it need not measure every row before its first paint.
void BM_FirstPaintQListView(benchmark::State& state)
{
    QStringList titles;
    titles.reserve(taskCount);
    for (const db::Task& task : *bigList().tasks)
        titles << task.title;
    QWidget window;
    window.resize(480, 800);
    window.show();
    for (auto _ : state) {
        auto model = std::make_unique<QStringListModel>(titles);
        auto view = std::make_unique<QListView>(&window);
        view->resize(window.size());
        view->setUniformItemSizes(true);
        view->setModel(model.get());
        view->show();
        view->viewport()->repaint();
        benchmark::DoNotOptimize(view.get());
        state.PauseTiming();
        view.reset();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPaintQListView)->Unit(benchmark::kMillisecond)->Iterations(10);

// The scroll range a user sees once the list is shown, beside its final one when every row is measured:
// how long until it holds the whole list, and the longest turn of the event loop while the rows are
// measured. The bare baseline is the longest turn of the same loop left idle for as long.
void BM_WholeLength(benchmark::State& state)
{
    bigList();
    QWidget window;
    window.resize(480, 800);
    window.show();
    std::vector<qint64> opened, within5, measuredAll, longest, idleLongest;
    std::vector<double> firstShare;
    for (auto _ : state) {
        bench::StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        auto view = shownView(window);
        opened.push_back(clock.nsecsElapsed());
        meter.start();
        QScrollBar* bar = view->rows()->verticalScrollBar();
        const int first = bar->maximum() + bar->pageStep();
        std::vector<std::pair<qint64, int>> ranges{{clock.nsecsElapsed(), first}};
        while (view->rows()->unmeasuredRowCount() > 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ranges.emplace_back(clock.nsecsElapsed(), bar->maximum() + bar->pageStep());
        }
        const qint64 all = clock.nsecsElapsed();
        longest.push_back(meter.stopNs());
        const int final = bar->maximum() + bar->pageStep();
        const auto close = std::find_if(ranges.begin(), ranges.end(), [&](const auto& at) {
            return std::abs(at.second - final) * 20 <= final;
        });
        within5.push_back(close->first);
        measuredAll.push_back(all);
        firstShare.push_back(double(first) / double(final));
        bench::StallMeter idle;
        idle.start();
        QElapsedTimer idleClock;
        idleClock.start();
        while (idleClock.nsecsElapsed() < std::min<qint64>(all, 2'000'000'000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        idleLongest.push_back(idle.stopNs());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.counters["open_ms"] = medianMs(opened);
    state.counters["range_within_5pct_ms"] = medianMs(within5);
    state.counters["first_range_share"] = firstShare[firstShare.size() / 2];
    state.counters["all_measured_ms"] = medianMs(measuredAll);
    state.counters["longest_turn_ms"] = medianMs(longest);
    state.counters["idle_longest_turn_ms"] = medianMs(idleLongest);
}
BENCHMARK(BM_WholeLength)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollOnePage(benchmark::State& state)
{
    QWidget window;
    window.resize(480, 800);
    window.show();
    auto view = shownView(window);
    QScrollBar* bar = view->rows()->verticalScrollBar();
    test::waitUntil([&] { return view->rows()->unmeasuredRowCount() == 0; }, 120000);
    std::vector<qint64> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->value() + bar->pageStep() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        view->rows()->viewport()->repaint();
        times.push_back(timer.nsecsElapsed());
    }
    state.counters["p50_ms"] = medianMs(times);
    state.counters["rss_mb"] = residentMegabytes();
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond)->Iterations(200);

// From the click on a row's check box to the repainted row, through the write, the live query's new result
// and the model.
void BM_TickToRepaint(benchmark::State& state)
{
    QWidget window;
    window.resize(480, 800);
    window.show();
    auto view = shownView(window);
    auto& provider = bigList().shell.appServices->tasksOfListProvider(bigList().list.id);
    QObject::connect(&provider, &ui::ProviderNotifier::changed, view.get(), [&] {
        if (provider.value().hasData())
            view->setTasks(provider.value().data.shared());
    });
    const auto& model = view->controller().model();
    // A long list measures its rows in slices after it is shown; the ticks are timed once it stands, as
    // a user ticks, rather than sharing their turns with those slices.
    test::waitUntil([&] { return view->rows()->unmeasuredRowCount() == 0; }, 120000);
    std::vector<qint64> times;
    for (auto _ : state) {
        const bool wasDone = model.infoAt(3)->task.done;
        const QPoint tick =
            view->rows()->partRect(model.infoAt(3)->task.id, ui::TaskRowPart::checkBox).center();
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(view->rows()->viewport(), Qt::LeftButton, {}, tick);
        if (!test::waitUntil([&] { return model.infoAt(3)->task.done != wasDone; }, 10000)) {
            state.SkipWithError("the tick was never written");
            break;
        }
        view->rows()->viewport()->repaint(view->rows()->visualRect(model.index(3)));
        times.push_back(timer.nsecsElapsed());
    }
    state.counters["p50_ms"] = medianMs(times);
    state.counters["rss_mb"] = residentMegabytes();
}
BENCHMARK(BM_TickToRepaint)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
