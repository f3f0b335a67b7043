/*
 * Times four actions on one large store: opening a project page, ticking a task, opening the
 * projects list and writing a drag reorder. The store is filled on first use and shared by all
 * four, so ticks and reorders made by one benchmark are still there for the next. Data arrives
 * asynchronously, so each benchmark polls until the expected number of rows or projects is
 * present, and skips with an error if that takes too long. The samples come from a QElapsedTimer
 * and go to the percentile report; the framework's clock also counts the set-up and teardown
 * inside each round.
 */
#include "../tests/features/shell/shell_fixture.h"

#include "features/project_tasks/project_task_rows.h"
#include "features/project_tasks/projects_order.h"
#include "features/projects/project_cards.h"
#include "features/projects/project_screen.h"
#include "features/projects/projects_controller.h"
#include "features/projects/projects_screen.h"
#include "platform/sql/table.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include "support/bench_percentiles.h"

namespace {

using tavrik::bench::percentileMs;
using tavrik::bench::reportPercentiles;

using namespace tavrik;

// The waits compare against these counts exactly, while the report titles spell out 2,000 and 500
// as text, so a changed count needs both looked at. The drag reorder also needs room: it starts
// from place 100 or later and moves by up to 200.
constexpr int taskCount = 2000;
constexpr int projectCount = 500;
const QString bigProject = QStringLiteral("big-project");

// One window's container over a project of 2,000 tasks among 500 projects, made once for all benchmarks.
struct BigStore {
    BigStore()
    {
        Providers& p = *shell.appServices;
        const QDateTime start = QDateTime::currentDateTime().addDays(-100);
        test::await(p.databaseProvider.read().run([start](sql::Connection& c) {
            // One transaction around all 2,500 inserts means one commit instead of one per row.
            c.execute(QStringLiteral("BEGIN"));
            for (int i = 0; i < projectCount; ++i) {
                // Project 0 is the one that gets all the tasks. Creation times step by a minute
                // from 100 days ago, so they all lie in the past, and every 50th project is
                // pinned, ten in all.
                db::Project project;
                project.id = i == 0 ? bigProject : QStringLiteral("project-%1").arg(i);
                project.createdAt = project.updatedAt = project.startDate = start.addSecs(i * 60);
                project.name = QStringLiteral("Project %1").arg(i);
                project.color = QStringLiteral("#3563e9");
                project.position = i + 1;
                project.pinned = i % 50 == 0;
                sql::insert<db::ProjectsTable>(c, project);
            }
            for (int i = 0; i < taskCount; ++i) {
                db::ProjectTask task;
                task.id = QStringLiteral("project-task-%1").arg(i);
                task.createdAt = task.updatedAt = start.addSecs(i * 30);
                task.projectId = bigProject;
                task.title = QStringLiteral("Project task %1").arg(i);
                task.position = i + 1;
                task.priority = i % 4;
                // Tasks 0, 3, 6 and so on, 667 of the 2,000, have two assignees, with ids and
                // names held as JSON text in matching order. The others leave both fields null.
                task.assigneeIds = i % 3 == 0 ? QStringLiteral("[1,2]") : QString();
                task.assignees = i % 3 == 0 ? QStringLiteral(R"(["Ana","Bo"])") : QString();
                sql::insert<db::ProjectTasksTable>(c, task);
            }
            c.execute(QStringLiteral("COMMIT"));
        }));
        // The rows went in directly through the connection, so the change is announced here, after
        // the commit.
        p.databaseProvider.read().notifyChanged();
    }

    test::ShellFixture shell;
};

BigStore& bigStore()
{
    // Made on the first call and never deleted, so the fixture is not torn down during static
    // destruction, when the Qt objects it needs may be gone. The callers fetch it before their
    // loops, which keeps the filling out of the samples.
    static BigStore* store = new BigStore;
    return *store;
}

// From building the project page to its first rows painted.
void BM_OpenProjectPage(benchmark::State& state)
{
    Providers& appServices = *bigStore().shell.appServices;
    std::vector<qint64> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QWidget window;
        window.resize(900, 800);
        auto* screen = new ui::ProjectScreen(appServices, bigProject, false, &window);
        screen->resize(window.size());
        window.show();
        // The page starts without its tasks and the wait lets them arrive; only the full count
        // ends it, so a partly filled list is never taken for the finished page.
        if (!test::waitUntil([&] { return screen->taskRows()->rowsModel()->rowCount() == taskCount; },
                             60000)) {
            state.SkipWithError("the project's tasks never arrived");
            return;
        }
        screen->taskRows()->viewport()->repaint();
        times.push_back(timer.nsecsElapsed());
    }
    reportPercentiles(state, "project of 2,000 tasks opened to its first rows painted", times);
}
BENCHMARK(BM_OpenProjectPage)->Unit(benchmark::kMillisecond)->Iterations(15);

// From a tick on a row to the row repainted done.
void BM_TickToRepaintedRow(benchmark::State& state)
{
    Providers& appServices = *bigStore().shell.appServices;
    QWidget window;
    window.resize(900, 800);
    auto* screen = new ui::ProjectScreen(appServices, bigProject, false, &window);
    screen->resize(window.size());
    window.show();
    ui::ProjectTaskRowsView* rows = screen->taskRows();
    if (!test::waitUntil([&] { return rows->rowsModel()->rowCount() == taskCount; }, 60000)) {
        state.SkipWithError("the project's tasks never arrived");
        return;
    }
    std::vector<qint64> times;
    for (auto _ : state) {
        // The state and the tick's position are read anew each round, before the timer starts,
        // because the previous click changed the rows. Comparing with `wasDone` lets the same wait
        // serve a tick and an untick.
        const bool wasDone = rows->rowsModel()->taskAt(0).doneDate.has_value();
        const QPoint tick = rows->partsOf(0).tick.center();
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, tick);
        if (!test::waitUntil([&] { return rows->rowsModel()->taskAt(0).doneDate.has_value() != wasDone; },
                             10000)) {
            state.SkipWithError("the tick was never written");
            return;
        }
        // Only the first row's rectangle is repainted, so the sample holds the cost of one row and
        // not of the whole viewport.
        rows->viewport()->repaint(rows->visualRect(rows->rowsModel()->index(0)));
        times.push_back(timer.nsecsElapsed());
    }
    reportPercentiles(state, "tick to repainted row in a project of 2,000 tasks", times);
}
BENCHMARK(BM_TickToRepaintedRow)->Unit(benchmark::kMillisecond)->Iterations(30);

// From building the projects list to its cards painted.
void BM_OpenProjectsList(benchmark::State& state)
{
    Providers& appServices = *bigStore().shell.appServices;
    std::vector<qint64> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QWidget window;
        window.resize(700, 800);
        auto* screen = new ui::ProjectsScreen(appServices, true, &window);
        screen->resize(window.size());
        window.show();
        // The controller has to show all 500 projects before the cards are painted, so the sample
        // covers the loading as well as the drawing.
        if (!test::waitUntil([&] { return screen->controller().shown().size() == projectCount; }, 60000)) {
            state.SkipWithError("the projects never arrived");
            return;
        }
        screen->cards()->viewport()->repaint();
        times.push_back(timer.nsecsElapsed());
    }
    reportPercentiles(state, "projects list of 500 opened to its cards painted", times);
}
BENCHMARK(BM_OpenProjectsList)->Unit(benchmark::kMillisecond)->Iterations(15);

// The write of a drag reorder: one project moved among 500, by `range(0)` places.
void BM_DragReorderWrite(benchmark::State& state)
{
    Providers& appServices = *bigStore().shell.appServices;
    auto& projects = appServices.projectsProvider;
    if (!test::waitUntil([&] { return ui::valueOrEmpty(projects).size() == projectCount; }, 60000)) {
        state.SkipWithError("the projects never arrived");
        return;
    }
    const int places = int(state.range(0));
    std::vector<qint64> times;
    int round = 0;
    for (auto _ : state) {
        const ui::Projects shown = ui::sortedProjects(ui::valueOrEmpty(projects));
        // The start moves down one place per round, so the 30 rounds use places 100 to 129. For a
        // move by 3 places the first round passes 100 and 104, and for 200 places the last passes
        // 129 and 330, still inside the list.
        const int from = 100 + round % 50;
        const ui::Projects moved = ui::reorderedProjects(shown, from, from + places + 1);
        ++round;
        // Sorting and reordering are done by now, so the sample holds only the write, up to its
        // completion.
        QElapsedTimer timer;
        timer.start();
        test::await(appServices.write([moved](repo::Repository& r) { return r.reorderProjects(moved); }));
        // The wait that follows has a condition that is never true, so it runs its full time and
        // lets pending events through. It falls outside the sample but inside the framework's
        // clock.
        times.push_back(timer.nsecsElapsed());
        // The list takes the new order before the next drag.
        test::waitUntil([&] { return false; }, 5);
    }
    const std::string what =
        "drag reorder of one project by " + std::to_string(places) + " places among 500 written";
    reportPercentiles(state, what.c_str(), times);
}
BENCHMARK(BM_DragReorderWrite)->Arg(3)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
