#include "../tests/features/shell/shell_fixture.h"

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
        Providers& p = *shell.providers;
        list = test::await(p.repositoryProvider.read().createList(QStringLiteral("Big")));
        const QString listId = list.id;
        const QDateTime now = QDateTime::currentDateTime();
        test::await(p.databaseProvider.read().run([listId, now](sql::Connection& c) {
            c.execute(QStringLiteral("BEGIN"));
            for (int i = 0; i < taskCount; ++i) {
                db::Task task;
                task.id = QStringLiteral("bench-%1").arg(i);
                task.createdAt = now;
                task.updatedAt = now;
                task.listId = listId;
                task.title =
                    QStringLiteral("Task number %1 with a title long enough to need some room").arg(i);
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
    auto view = std::make_unique<ui::TaskListView>(*bigList().shell.providers, bigList().list.id);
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

void BM_ScrollOnePage(benchmark::State& state)
{
    QWidget window;
    window.resize(480, 800);
    window.show();
    auto view = shownView(window);
    QScrollBar* bar = view->rows()->verticalScrollBar();
    test::waitUntil([&] { return bar->maximum() > 100 * bar->pageStep(); }, 60000);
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
    auto& provider = bigList().shell.providers->tasksOfListProvider(bigList().list.id);
    QObject::connect(&provider, &ui::ProviderNotifier::changed, view.get(), [&] {
        if (provider.value().hasData())
            view->setTasks(provider.value().data.shared());
    });
    const auto& model = view->controller().model();
    // A long list lays its rows out in batches after it is shown; the ticks are timed once it stands, as
    // a user ticks, rather than sharing their time with those batches.
    test::waitUntil([&] { return view->rows()->visualRect(model.index(model.taskRowCount() - 1)).isValid(); },
                    120000);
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
