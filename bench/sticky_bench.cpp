/*
 * Measures sticky windows: how soon one opens with its rows painted, how soon it shows a task
 * written in the main window, and how much memory each adds. The benchmarks share one Desk, made
 * at first use, whose lists outlive the runs. Each works on lists of its own (0, then 1, then 2 to
 * 7), so the tasks that the write benchmark adds do not change what the others open. Each closes
 * the windows it opened.
 */
#include "sticky_overrides.h"

#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"
#include "windows/list_sticky.h"
#include "windows/sticky_window.h"
#include "windows/sticky_window_manager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <malloc.h>

#include <algorithm>

namespace {

using namespace tavrik;

constexpr int tasksPerList = 40;
constexpr int listCount = 8;

// Reads the process's resident size from Linux's status file, which gives it in kB: "VmRSS: 204800
// kB" loses its six-character label and yields 200. The result is 0 if the file cannot be opened
// or has no such line.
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

// Takes a copy, as it sorts. For an even count it picks the upper of the two middle samples: index
// 10 of 20.
double medianMs(std::vector<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return nanoseconds.empty() ? 0 : double(nanoseconds[nanoseconds.size() / 2]) / 1e6;
}

// The main window's container over a store of a few lists of tasks, and the sticky windows it opens,
// each over a container of its own on the same file. Made once for all benchmarks.
struct Desk {
    Desk()
    {
        // By default Qt quits the application when its last visible window closes, which closing a
        // sticky between iterations could bring about.
        QApplication::setQuitOnLastWindowClosed(false);
        repo::Repository& repository = shell.appServices->repositoryProvider.read();
        for (int l = 0; l < listCount; ++l) {
            const db::TaskList list = test::await(repository.createList(QStringLiteral("List %1").arg(l)));
            for (int t = 0; t < tasksPerList; ++t)
                test::await(
                    repository.createTask(list.id, QStringLiteral("Task %1 of list %2").arg(t).arg(l)));
            lists.push_back(list.id);
        }
        // Both callbacks hold this, so the Desk must stay at its address. The manager is declared
        // after shell and so is destroyed before the container its callbacks reach.
        manager = std::make_unique<windows::StickyWindowManager>(
            [this]() -> db::AppDatabase& { return shell.appServices->databaseProvider.read(); },
            [this] { return std::make_unique<Providers>(test::stickyOverrides(shell)); });
    }

    // Opens the list's sticky and waits until its rows are painted.
    windows::StickyWindow* openPainted(const QString& listId)
    {
        manager->openSticky(QStringLiteral("list"), listId);
        windows::StickyWindow* window = manager->find(QStringLiteral("list:") + listId);
        windows::ListSticky* sticky = nullptr;
        test::waitUntil(
            [&] {
                // Cast again at each poll, as the content may change while the window opens. The
                // conditions run from left to right, so the view is asked for its rows only once
                // it exists.
                sticky = qobject_cast<windows::ListSticky*>(window->content());
                return window->isOpened() && sticky->tasksView() &&
                       sticky->tasksView()->controller().model().rowCount() > 0;
            },
            10000);
        sticky->tasksView()->rows()->viewport()->repaint();
        return window;
    }

    void close(windows::StickyWindow* window)
    {
        // The pointer turns null when the window is deleted, so close() waits for the object
        // itself to go and the next opening of the same list starts afresh.
        QPointer<windows::StickyWindow> closing(window);
        window->close();
        test::waitUntil([&] { return closing.isNull(); });
    }

    test::ShellFixture shell{{.virtualClock = true}};
    std::vector<QString> lists;
    std::unique_ptr<windows::StickyWindowManager> manager;
};

Desk& desk()
{
    static Desk* made = new Desk;
    return *made;
}

void BM_OpenStickyToFirstPaintedRows(benchmark::State& state)
{
    Desk& d = desk();
    std::vector<qint64> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        windows::StickyWindow* window = d.openPainted(d.lists.front());
        times.push_back(timer.nsecsElapsed());
        state.PauseTiming();
        d.close(window);
        state.ResumeTiming();
    }
    state.counters["p50_ms"] = medianMs(times);
}
BENCHMARK(BM_OpenStickyToFirstPaintedRows)->Unit(benchmark::kMillisecond)->Iterations(20);

// From a write in the main window to the sticky's repainted rows, through "refresh" and the sticky's
// own live query.
void BM_MainWindowWriteToStickyRows(benchmark::State& state)
{
    Desk& d = desk();
    windows::StickyWindow* window = d.openPainted(d.lists[1]);
    auto* sticky = qobject_cast<windows::ListSticky*>(window->content());
    // A reference into the window's own view, so the window may be closed only after the last
    // count.
    const auto& model = sticky->tasksView()->controller().model();
    std::vector<qint64> times;
    int written = 0;
    for (auto _ : state) {
        // Taken before the write, as the new row is recognised by the count rising: 40 rows at
        // first, then 41.
        const int rows = model.rowCount();
        QElapsedTimer timer;
        timer.start();
        d.shell.appServices->write([&](repo::Repository& repository) {
            return repository.createTask(d.lists[1],
                                         QStringLiteral("Written in the main window %1").arg(++written));
        });
        test::waitUntil([&] { return model.rowCount() > rows; }, 10000);
        sticky->tasksView()->rows()->viewport()->repaint();
        times.push_back(timer.nsecsElapsed());
    }
    state.counters["p50_ms"] = medianMs(times);
    d.close(window);
}
BENCHMARK(BM_MainWindowWriteToStickyRows)->Unit(benchmark::kMillisecond)->Iterations(40);

// The resident memory each open sticky window adds, its own container and store connection included.
void BM_ResidentMemoryPerSticky(benchmark::State& state)
{
    Desk& d = desk();
    for (auto _ : state) {
        // A first window pays for what every later one shares (fonts, styles, the shared caches).
        windows::StickyWindow* first = d.openPainted(d.lists[2]);
        // Hands freed heap pages back to the system, so that leftovers of earlier work do not hide
        // the growth measured next.
        malloc_trim(0);
        const double before = residentMegabytes();
        std::vector<windows::StickyWindow*> opened;
        for (int l = 3; l < listCount; ++l)
            opened.push_back(d.openPainted(d.lists[l]));
        test::drainEvents();
        malloc_trim(0);
        const double after = residentMegabytes();
        // Lists 3 to 7 make five windows, so a growth from 200 to 230 MB counts as 6 MB each.
        state.counters["mb_per_sticky"] = (after - before) / double(opened.size());
        state.counters["rss_mb"] = after;
        state.PauseTiming();
        for (windows::StickyWindow* window : opened)
            d.close(window);
        d.close(first);
        state.ResumeTiming();
    }
}
// A single pass, since each pass overwrites the counters of the one before.
BENCHMARK(BM_ResidentMemoryPerSticky)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
