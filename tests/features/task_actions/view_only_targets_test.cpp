/*
 * Checks that a list or project whose shared role is "viewer" accepts nothing from the user, and
 * that the user is told why. SetUp() stores two lists, a task in one of them and a project with a
 * task of its own; the tests then write the role straight into the database. share() also wakes
 * the live queries, while shareQuietly() leaves them on the old role, so one test sees a sheet
 * that knows the role and the next a sheet that has yet to learn it.
 */
#include "task_actions_fixture.h"

#include "features/projects/project_task_actions.h"
#include "features/task_actions/move_sheets.h"
#include "features/today/today_actions.h"
#include "l10n/gen/app_localizations_en.h"

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

// Lists and projects that another user shares with the user, the role set as a pull stores it.
class ViewOnlyTargetsTest : public test::TaskActionsFixture {
protected:
    void SetUp() override
    {
        errands = makeList(QStringLiteral("Errands"));
        shared = makeList(QStringLiteral("Olga's plans"));
        task = makeTask(errands.id, QStringLiteral("Dentist"));
        project = await(repository().createProject(QStringLiteral("Launch"), std::nullopt, QString(), false));
        projectTask = await(repository().createProjectTask(project.id, QStringLiteral("Print flyers")));
    }
    // Stored without telling the live queries, as a sync that has not yet reached the open sheet.
    void shareQuietly(const QString& table, const QString& id, const QString& role)
    {
        // SQL cannot bind a table name, so it is spliced into the text; role and id are bound as
        // values.
        await(appServices().databaseProvider.read().run([=](sql::Connection& c) {
            c.execute(QStringLiteral("UPDATE %1 SET shared_role = ? WHERE id = ?").arg(table), {role, id});
        }));
    }
    void share(const QString& table, const QString& id, const QString& role)
    {
        // The row is stored before the notice goes out, since the queries read it again in answer;
        // draining the events then lets them deliver.
        shareQuietly(table, id, role);
        appServices().databaseProvider.read().notifyChanged();
        drainEvents();
    }
    std::optional<db::ProjectTask> storedProjectTask()
    {
        // Read from the database on each call, so a check sees the row as it stands and not the
        // copy kept by SetUp().
        return await(appServices().databaseProvider.read().run([id = projectTask.id](sql::Connection& c) {
            return sql::selectById<db::ProjectTasksTable>(c, id);
        }));
    }
    void waitForLists()
    {
        // The two other lists are Errands and Olga's plans; the main list has a provider of its
        // own. A failed ASSERT ends this helper but not the test that called it.
        ASSERT_TRUE(waitUntil([&] {
            const auto& others = appServices().otherListsProvider.value();
            return appServices().mainListProvider.value().hasData() && others.hasData() &&
                   others.data->size() == 2;
        }));
    }

    const AppLocalizationsEn en;
    db::TaskList errands;
    db::TaskList shared;
    db::Task task;
    db::Project project;
    db::ProjectTask projectTask;
};

TEST_F(ViewOnlyTargetsTest, AProjectTaskIsOfferedNoListSharedToViewOnly)
{
    share(QStringLiteral("task_lists"), shared.id, QStringLiteral("viewer"));
    waitForLists();
    pickTargetList(&window, appServices(), projectTask);
    // The whole list is compared, so this also fixes the order: the main list first, then the one
    // other list that can still be written.
    EXPECT_EQ(entryTitles(), QStringList({"Main list (Today)", "Errands"}));
}

// The sheet was open when the sync stored the new role: the move is refused, and the user is told why.
TEST_F(ViewOnlyTargetsTest, AMoveIntoAListOrProjectMadeViewOnlyMeanwhileSaysWhyAndMovesNothing)
{
    waitForLists();
    // The project case needs the projects loaded too, which waitForLists() does not cover.
    ASSERT_TRUE(waitUntil([&] { return appServices().projectsProvider.value().hasData(); }));
    struct Case {
        const char* name;
        std::function<void()> open;
        QString table;
        QString id;
        QString target;
        QString told;
    };
    const std::vector<Case> cases{
        {"a project task to a list", [&] { pickTargetList(&window, appServices(), projectTask); },
         QStringLiteral("task_lists"), shared.id, shared.name, en.listViewOnly()},
        {"a task to a list", [&] { showMoveSheet(&window, appServices(), task); },
         QStringLiteral("task_lists"), shared.id, shared.name, en.listViewOnly()},
        {"a task to a project", [&] { showMoveToProjectSheet(&window, appServices(), {task}); },
         QStringLiteral("projects"), project.id, project.name, en.projectViewOnly()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both roles are emptied before each case, or the second would find its list still closed
        // by the first and not offered at all.
        share(QStringLiteral("task_lists"), shared.id, QString());
        share(QStringLiteral("projects"), project.id, QString());
        // The first two cases expect the same message, so a toast left from the first would
        // satisfy the second before its own pick had said anything.
        if (Toast* old = Toast::current(&window))
            old->dismiss();
        c.open();
        ASSERT_NE(entry(c.target), nullptr);
        const int queued = queuedCount();
        // Without a notice the open sheet still offers the target, so the pick has to meet the new
        // role in the store.
        shareQuietly(c.table, c.id, QStringLiteral("viewer"));
        ASSERT_TRUE(pick(c.target));
        EXPECT_TRUE(waitUntil([&] { return toastText() == c.told; })) << toastText().toStdString();
        EXPECT_EQ(queuedCount(), queued);
        EXPECT_EQ(storedTask(task.id).listId, errands.id);
        // The project task counts as unmoved while its row exists without a deletion time. Both
        // items are checked in each case, whichever one was picked up.
        EXPECT_TRUE(storedProjectTask() && !storedProjectTask()->deletedAt);
    }
}

TEST_F(ViewOnlyTargetsTest, PuttingATaskSharedToViewOnlyOnTodaySaysWhyAndAddsNothing)
{
    const db::Task olgas = makeTask(shared.id, QStringLiteral("Book the room"));
    share(QStringLiteral("task_lists"), shared.id, QStringLiteral("viewer"));
    share(QStringLiteral("projects"), project.id, QStringLiteral("viewer"));
    struct Case {
        const char* name;
        // Each case sets exactly one of projectTask and task; itemId is the id under which a Today
        // entry would be found.
        std::optional<db::ProjectTask> projectTask;
        std::optional<db::Task> task;
        QString itemId;
        QString told;
    };
    const std::vector<Case> cases{
        {"a task of a list", std::nullopt, olgas, olgas.id, en.listViewOnly()},
        {"a task of a project", projectTask, std::nullopt, projectTask.id, en.projectViewOnly()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        await(toggleOnToday(&window, appServices(), c.projectTask, c.task));
        EXPECT_TRUE(waitUntil([&] { return toastText() == c.told; })) << toastText().toStdString();
        EXPECT_FALSE(await(repository().todayRefFor(c.itemId)).has_value());
        Toast::current(&window)->dismiss();
    }
}

} // namespace
} // namespace tavrik::ui
