#include "task_list_fixture.h"

#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"
#include "features/today/collapsed_today_groups.h"
#include "platform/sql/row_patches.h"

#include <QSignalSpy>
#include <QTest>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

// A main list's rows as the repository would store them: a plain task, project P's update item, a
// reference to a task of P, a reference without project and a reference to a task of project Q.
class TodayGroupingTest : public test::TaskListFixture {
protected:
    void SetUp() override
    {
        main = makeList(QStringLiteral("Today"));
        project = await(repository().createProject(QStringLiteral("Launch"), std::nullopt, QString(), false));
        tasks = {row("A"), row("U"), row("R1"), row("R2"), row("R3")};
        tasks[1].projectId = project.id;
        tasks[2].refProjectTaskId = QStringLiteral("pt-1");
        tasks[2].refProjectId = project.id;
        tasks[2].done = true;
        tasks[3].refTaskId = QStringLiteral("lt-1");
        tasks[4].refProjectTaskId = QStringLiteral("pt-2");
        tasks[4].refProjectId = QStringLiteral("Q");
        controller = std::make_unique<TaskListController>(appServices(), main.id, log.hooks());
        controller->setGroupToday(true);
        controller->setTasks(tasks);
        waitUntil([&] { return appServices().collapsedTodayGroupsProvider.value().has_value(); });
        drainEvents();
    }
    db::Task row(const QString& title)
    {
        db::Task task;
        task.id = "id-" + title;
        task.title = title;
        task.listId = main.id;
        return task;
    }
    // Each row: ">" for a reference inside a group, the title, and "[done/total]" on a group's head.
    QStringList shown()
    {
        QStringList out;
        for (int i = 0; i < controller->model().taskRowCount(); ++i) {
            const TaskRowInfo* info = controller->model().infoAt(i);
            QString text = (info->inGroup ? ">" : "") + info->task.title;
            if (info->group)
                text += QStringLiteral("[%1/%2]").arg(info->group->done).arg(info->group->total);
            out << text;
        }
        return out;
    }
    std::optional<QString> storedCollapsed()
    {
        return await(appServices().databaseProvider.read().getValue(QStringLiteral("today_collapsed")));
    }

    db::TaskList main;
    db::Project project;
    std::vector<db::Task> tasks;
    std::unique_ptr<TaskListController> controller;
};

TEST_F(TodayGroupingTest, ReferencesStandUnderTheirProjectsWithCounters)
{
    EXPECT_EQ(shown(), (QStringList{"A", "U[1/1]", ">R1", "R2", "Project[0/1]", ">R3"}));
    const TaskRowInfo* header = controller->model().infoAt(4);
    EXPECT_TRUE(header->isGroupHeader());
    EXPECT_FALSE(header->canDrag());
    EXPECT_FALSE(controller->model().infoAt(2)->canDrag());

    controller->setGroupToday(false);
    EXPECT_EQ(shown(), (QStringList{"A", "U", "R1", "R2", "R3"}));
}

// A live query's patch that leaves every task in its group changes only the replaced rows and the
// counters above them, patch after patch; a task that a patch moves to another group is grouped anew.
TEST_F(TodayGroupingTest, PatchedResultsKeepTheGroupsAndTheirCountersInStep)
{
    auto current = std::make_shared<const repo::TaskRecords>(tasks);
    controller->setTasks(current);
    const auto patch = [&](std::size_t at, const std::function<void(db::Task&)>& change) {
        std::vector<db::Task> next = current->toVector();
        change(next[at]);
        auto after = std::make_shared<const repo::TaskRecords>(std::move(next));
        sql::notePatch(current, after, std::vector<std::size_t>{at});
        current = std::move(after);
        controller->setTasks(current);
    };
    QSignalSpy changedRows(&controller->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy insertedRows(&controller->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removedRows(&controller->model(), &QAbstractItemModel::rowsRemoved);

    patch(2, [](db::Task& r1) { r1.done = false; });
    EXPECT_EQ(shown(), (QStringList{"A", "U[0/1]", ">R1", "R2", "Project[0/1]", ">R3"}));
    // The counter counts the reference as the patch before left it.
    patch(2, [](db::Task& r1) { r1.title = QStringLiteral("R1b"); });
    patch(4, [](db::Task& r3) { r3.done = true; });
    patch(0, [](db::Task& a) { a.title = QStringLiteral("A2"); });
    EXPECT_EQ(shown(), (QStringList{"A2", "U[0/1]", ">R1b", "R2", "Project[1/1]", ">R3"}));
    EXPECT_EQ(changedRows.count(), 6);
    EXPECT_EQ(insertedRows.count() + removedRows.count(), 0);

    controller->toggleGroup(project.id);
    patch(2, [](db::Task& r1) { r1.done = true; });
    EXPECT_EQ(shown(), (QStringList{"A2", "U[1/1]", "R2", "Project[1/1]", ">R3"}));
    patch(3, [this](db::Task& r2) { r2.refProjectId = project.id; });
    EXPECT_EQ(shown(), (QStringList{"A2", "U[1/2]", "Project[1/1]", ">R3"}));
}

// A patch of a reference that is not the first of its group replaces that reference's own row.
TEST_F(TodayGroupingTest, APatchedLaterReferenceOfAGroupReplacesItsOwnRow)
{
    tasks[3].refProjectId = project.id;
    const auto before = std::make_shared<const repo::TaskRecords>(tasks);
    controller->setTasks(before);
    ASSERT_EQ(shown(), (QStringList{"A", "U[1/2]", ">R1", ">R2", "Project[0/1]", ">R3"}));
    std::vector<db::Task> next = tasks;
    next[3].done = true;
    next[3].title = QStringLiteral("R2b");
    const auto after = std::make_shared<const repo::TaskRecords>(std::move(next));
    sql::notePatch(before, after, std::vector<std::size_t>{3});

    controller->setTasks(after);
    EXPECT_EQ(shown(), (QStringList{"A", "U[2/2]", ">R1", ">R2b", "Project[0/1]", ">R3"}));
}

TEST_F(TodayGroupingTest, CollapsingHidesTheReferencesAndStoresTheKeysInOrder)
{
    controller->toggleGroup(QStringLiteral("Q"));
    EXPECT_EQ(shown(), (QStringList{"A", "U[1/1]", ">R1", "R2", "Project[0/1]"}));
    // Tapping a header anywhere toggles its group too.
    controller->tap(controller->model().infoAt(1)->task.id);
    EXPECT_EQ(log.calls, QStringList{"update " + project.id});
    controller->toggleGroup(project.id);
    EXPECT_EQ(shown(), (QStringList{"A", "U[1/1]", "R2", "Project[0/1]"}));
    ASSERT_TRUE(waitUntil([&] { return storedCollapsed() == "[\"Q\",\"" + project.id + "\"]"; }));

    controller->tap(controller->model().infoAt(3)->task.id);
    EXPECT_EQ(shown(), (QStringList{"A", "U[1/1]", "R2", "Project[0/1]", ">R3"}));
    EXPECT_TRUE(waitUntil([&] { return storedCollapsed() == "[\"" + project.id + "\"]"; }));
}

TEST_F(TodayGroupingTest, AStoredSetIsLoadedOnceAndAToggleMeanwhileWins)
{
    Providers& p = appServices();
    await(p.databaseProvider.read().setValue(QStringLiteral("today_collapsed"), "[\"Q\"]"));
    p.collapsedTodayGroupsProvider.set(std::nullopt);
    const auto loading = loadCollapsedTodayGroups(p);
    // A store that answers at once leaves no "meanwhile": the toggle then acts on the loaded set.
    const bool stillLoading = !p.collapsedTodayGroupsProvider.value();
    toggleTodayGroup(p, project.id);
    await(loading);
    EXPECT_EQ(p.collapsedTodayGroupsProvider.value(),
              stillLoading ? QStringList{project.id} : (QStringList{"Q", project.id}));

    p.collapsedTodayGroupsProvider.set(std::nullopt);
    await(p.databaseProvider.read().setValue(QStringLiteral("today_collapsed"), "[\"Q\"]"));
    await(loadCollapsedTodayGroups(p));
    EXPECT_EQ(p.collapsedTodayGroupsProvider.value(), QStringList{"Q"});
    EXPECT_EQ(shown(), (QStringList{"A", "U[1/1]", ">R1", "R2", "Project[0/1]"}));
}

TEST_F(TodayGroupingTest, AGroupDropsAsOneAndHeaderOnlyGroupsTakeNoDrop)
{
    const TaskDrag fromA{tasks[0], main.id};
    // The reference under U drops where U stands.
    EXPECT_TRUE(controller->willAccept(fromA, 2));
    EXPECT_EQ(controller->dropIndex(2), 1);
    EXPECT_EQ(controller->zoneRow(2), 1);
    EXPECT_FALSE(controller->willAccept(TaskDrag{tasks[1], main.id}, 2));
    EXPECT_FALSE(controller->willAccept(fromA, 4));
    EXPECT_FALSE(controller->willAccept(fromA, 5));
    // The last item refuses the first task of the last entry from this list.
    EXPECT_FALSE(controller->willAccept(TaskDrag{tasks[4], main.id}, 6));
    EXPECT_TRUE(controller->willAccept(fromA, 6));
    EXPECT_EQ(controller->dropIndex(6), 5);
}

TEST_F(TodayGroupingTest, TheToggleOfARowCollapsesItsGroupWhenClicked)
{
    TaskListView view(appServices(), main.id, log.hooks());
    view.setGroupToday(true);
    view.setTasks(tasks);
    view.resize(420, 600);
    view.show();
    drainEvents();
    ASSERT_TRUE(
        waitUntil([&] { return !view.rows()->partRect(tasks[1].id, TaskRowPart::groupToggle).isNull(); }));
    const QRect toggle = view.rows()->partRect(tasks[1].id, TaskRowPart::groupToggle);
    QTest::mouseClick(view.rows()->viewport(), Qt::LeftButton, {}, toggle.center());
    EXPECT_TRUE(waitUntil([&] { return view.controller().model().taskRowCount() == 5; }));
    EXPECT_TRUE(log.calls.isEmpty());
}

} // namespace
} // namespace tavrik::ui
