/*
 * Checks both sides of sharing to view only: writes aimed at a viewed list or project are refused
 * without a trace, while the user's own changes go through and pass over viewed rows they would
 * otherwise update. The fixture stores a list and a project and then sets their shared_role by
 * statement. Refusals are proved by comparing a text dump of the tables and an empty queue; the
 * later tests compare the viewed row as a whole before and after.
 */
#include "repository_fixture.h"

#include "data/repository/write_access.h"

#include <QSignalSpy>

#include <functional>

using namespace tavrik;

namespace {

// A list and a project shared with the user to view only, with a row of each kind under them, and the
// user's own main list, as a pull stores them.
class WriteAccessTest : public test::RepositoryTest {
protected:
    // The member initialisers have run by now, so the rows whose role is set here already exist.
    WriteAccessTest()
    {
        shareAs(QStringLiteral("task_lists"), theirList.id, QStringLiteral("viewer"));
        shareAs(QStringLiteral("projects"), theirProject.id, QStringLiteral("viewer"));
        // The copies were taken before the role was set. Without reading them again, a row built
        // from them with copyWith and stored would lose its shared_role.
        theirList = *stored<db::TaskListsTable>(theirList.id);
        theirProject = *stored<db::ProjectsTable>(theirProject.id);
        // Stored directly, because createTask refuses a list shared to view only.
        put<db::TasksTable>(theirTask);
    }

    void shareAs(const QString& table, const QString& id, const QString& role)
    {
        store.sync([&](sql::Connection& c) {
            // A table name cannot be a bound parameter, so it goes into the text; role and id are
            // bound.
            c.execute(QStringLiteral("UPDATE %1 SET shared_role = ? WHERE id = ?").arg(table), {role, id});
        });
    }
    // The rows of every table but the queue, to see that a refused write changed none of them.
    QString everyRow()
    {
        return store.sync([](sql::Connection& c) {
            QString rows;
            // The fixed order of tables and the sort by id make two dumps of the same rows equal.
            // The bar after each value keeps "a", "bc" apart from "ab", "c".
            for (const char* table : {"tasks", "task_lists", "projects", "project_tasks", "sub_tasks",
                                      "task_comments", "notes", "project_updates"})
                for (const sql::Row& row :
                     c.select(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(table))))
                    for (int i = 0; i < row.size(); ++i)
                        rows += row.text(i) + u'|';
            return rows;
        });
    }

    // The order of these members matters: a task needs the id of its list and a project task needs
    // its project, so each stands below what it uses.
    db::TaskList main = putList(QStringLiteral("Today"), true);
    db::TaskList theirList = putList(QStringLiteral("Their list"));
    db::Task theirTask = foreignTask(QStringLiteral("Their task"), theirList.id);
    db::Project theirProject = putProject(QStringLiteral("Their project"));
    db::ProjectTask theirProjectTask = putProjectTask(theirProject, QStringLiteral("Their project task"));
};

TEST_F(WriteAccessTest, NoWriteToARowOfAListOrProjectSharedToViewOnlyIsStoredOrQueued)
{
    // A Today reference made while the user still edited the project.
    shareAs(QStringLiteral("projects"), theirProject.id, QStringLiteral("editor"));
    // Putting a project task on Today is itself refused to a viewer, so the role is raised for
    // this one call and lowered again after it.
    const db::Task reference = wait(repository.putProjectTaskOnToday(theirProjectTask));
    shareAs(QStringLiteral("projects"), theirProject.id, QStringLiteral("viewer"));
    // theirProjectTask already has its reference, which a second call could simply return; a
    // project task without one makes the call try to write.
    const db::ProjectTask notOnToday = putProjectTask(theirProject, QStringLiteral("Not on Today"));
    clearMutations();
    // Nothing runs until the loop calls an entry. Calls that return a row end in then() to drop
    // it, so that they all fit one function type.
    const std::vector<std::pair<const char*, std::function<QFuture<void>()>>> writes{
        {"a task added to the list",
         [&] { return repository.createTask(theirList.id, "Mine").then([](db::Task) {}); }},
        {"a task ticked", [&] { return repository.toggleTask(theirTask); }},
        {"a task deleted", [&] { return repository.deleteTask(theirTask); }},
        {"a task moved out", [&] { return repository.moveTask(theirTask, main); }},
        {"the list renamed",
         [&] { return repository.updateList(theirList.copyWith({.name = QStringLiteral("Mine")})); }},
        {"the project changed",
         [&] { return repository.updateProject(theirProject.copyWith({.pinned = true})); }},
        {"a project task added",
         [&] { return repository.createProjectTask(theirProject.id, "Mine").then([](db::ProjectTask) {}); }},
        {"a project task ticked", [&] { return repository.toggleProjectTask(theirProjectTask); }},
        {"a checklist item added",
         [&] { return repository.createSubTask(theirProjectTask.id, "Step").then([](db::SubTask) {}); }},
        {"a note added to the project",
         [&] { return repository.createNote("Mine", {.projectId = theirProject.id}).then([](db::Note) {}); }},
        {"the Today reference ticked", [&] { return repository.toggleTask(reference); }},
        {"a task put on Today",
         [&] { return repository.putListTaskOnToday(theirTask).then([](db::Task) {}); }},
        {"a project task put on Today",
         [&] { return repository.putProjectTaskOnToday(notOnToday).then([](db::Task) {}); }},
    };
    // Taken once, after the setup: as no write may change a row, the same text serves for each of
    // them.
    const QString before = everyRow();
    for (const auto& [name, write] : writes) {
        // The error is carried by the future and thrown again by wait. The checks do not stop the
        // test, so one write that gets through does not hide the rest.
        EXPECT_THROW(wait(write()), repo::ViewOnlyError) << name;
        EXPECT_TRUE(mutations().empty()) << name;
        EXPECT_EQ(everyRow(), before) << name;
    }
}

TEST_F(WriteAccessTest, AnEditorWritesAsAnOwnerDoes)
{
    shareAs(QStringLiteral("task_lists"), theirList.id, QStringLiteral("editor"));
    shareAs(QStringLiteral("projects"), theirProject.id, QStringLiteral("editor"));
    wait(repository.toggleTask(theirTask));
    wait(repository.toggleProjectTask(theirProjectTask));
    // Two entries and no more: an editor's ticks are queued under the same kinds as changes to
    // rows of the user's own.
    EXPECT_EQ(queueSummary(), QStringList({"task upsert", "projecttask upsert"}));
}

// A change of the user's own that reaches rows across lists and projects goes through; the rows of a list
// shared to view only keep what the server gave them.

TEST_F(WriteAccessTest, TheOngoingTaskIsSetAndStoppedWhileTheOwnerOfAViewedListHasOneOfTheirOwn)
{
    const db::Task theirs = theirTask.copyWith({.focused = std::optional<bool>(true)});
    putOver<db::TasksTable>(theirs);
    const db::Task mine = wait(repository.createTask(main.id, "Mine"));
    // As an editor the user sees the owner's ongoing task as the current one, which gives the
    // watch a value to lose later.
    shareAs(QStringLiteral("task_lists"), theirList.id, QStringLiteral("editor"));
    auto live = repository.watchFocus();
    QSignalSpy spy(live.get(), &sql::LiveQueryBase::changed);
    // The first signal brings the starting result; the counts below build on it.
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 1; }));
    ASSERT_TRUE(live->value()->has_value());
    // The owner makes the user a viewer: a pull changes the list's row alone.
    store.sync([&](sql::Connection& c) {
        c.execute(QStringLiteral("UPDATE task_lists SET shared_role = 'viewer' WHERE id = ?"),
                  {theirList.id});
        // A plain statement does not tell live queries what it touched. Only task_lists is named,
        // so the watch has to follow that table as well as the tasks.
        c.markChanged(QStringLiteral("task_lists"));
    });
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 2; }));
    EXPECT_FALSE(live->value()->has_value()) << "another's ongoing task is not the user's";
    clearMutations();

    wait(repository.setFocus(mine));
    EXPECT_EQ(task(mine.id).focused, true);
    // Setting a new ongoing task must not clear the owner's. The whole row is compared, so a
    // changed updatedAt would show too.
    EXPECT_EQ(task(theirs.id), theirs);
    EXPECT_EQ(queueSummary(), QStringList({"task upsert"}));
    // At least three, because one write may lead to more than one signal.
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() >= 3; }));
    ASSERT_TRUE(live->value()->has_value());
    EXPECT_EQ((*live->value())->id, mine.id);

    wait(repository.setFocus(std::nullopt));
    EXPECT_EQ(task(mine.id).focused, false);
    EXPECT_EQ(task(theirs.id), theirs);
    // Waits for the value instead of a count, as the watch can catch up after the write has
    // finished.
    ASSERT_TRUE(test::waitUntil([&] { return !live->value()->has_value(); }));
}

TEST_F(WriteAccessTest, ADeletedTagLeavesTheTasksOfAViewedListAsTheyAre)
{
    const db::Tag tag = wait(repository.createTag(QStringLiteral("urgent")));
    // tagIds is a JSON array kept as text, so a task that loses its one tag ends with "[]".
    const QString held = QStringLiteral(R"(["%1"])").arg(tag.id);
    const db::Task theirs = theirTask.copyWith({.tagIds = held});
    putOver<db::TasksTable>(theirs);
    const db::Task mine = foreignTask(QStringLiteral("Mine"), main.id, {.tagIds = held});
    put<db::TasksTable>(mine);
    clearMutations();

    wait(repository.deleteTag(tag));
    EXPECT_TRUE(stored<db::TagsTable>(tag.id)->deletedAt);
    EXPECT_EQ(task(mine.id).tagIds, "[]");
    EXPECT_EQ(task(theirs.id), theirs);
    // The tag's deletion is followed by one upsert, for the user's own task. The viewed one keeps
    // the id of a deleted tag, so readers of tagIds must cope with that.
    EXPECT_EQ(queueSummary(), QStringList({"tag delete", "task upsert"}));
}

TEST_F(WriteAccessTest, AMainListIsChosenWhileAViewedListOfTheProjectIsItsOwnersMain)
{
    const db::Project mine = putProject(QStringLiteral("Mine"));
    // Puts the viewed list into the user's own project as its main list, which is the row that
    // choosing another main list would have to change.
    const db::TaskList theirs = theirList.copyWith(
        {.projectId = std::optional<QString>(mine.id), .projectMain = std::optional<bool>(true)});
    putOver<db::TaskListsTable>(theirs);
    const db::TaskList list = putList(QStringLiteral("Plans"));

    wait(repository.setListProject(list, mine.id, true));
    EXPECT_EQ(stored<db::TaskListsTable>(list.id)->projectMain, true);
    // Both rows now have projectMain set for the same project, so code that looks for a project's
    // main list cannot count on finding just one.
    EXPECT_EQ(stored<db::TaskListsTable>(theirs.id), theirs);
    EXPECT_EQ(queueSummary(), QStringList({"tasklist upsert"}));
}

TEST_F(WriteAccessTest, ATargetChangesWhileAReferenceToItStandsInAViewedList)
{
    const db::Task target = wait(repository.createTask(main.id, "Call Olga"));
    // The owner of the viewed list put the task on their own Today while they shared the user's list.
    db::Task theirReference = foreignTask(QStringLiteral("Call Olga"), theirList.id);
    // This link is what makes the row a reference to the user's task; foreignTask alone gives a
    // plain one.
    theirReference.refTaskId = target.id;
    put<db::TasksTable>(theirReference);
    clearMutations();

    // A title, a tick and a deletion are the three changes that a target passes on to an open
    // reference, so each is tried in turn.
    wait(repository.updateTask(target, {.title = QStringLiteral("Call Olga back")}));
    wait(repository.toggleTask(task(target.id)));
    wait(repository.deleteTask(task(target.id)));
    EXPECT_EQ(task(theirReference.id), theirReference);
    // One entry for each change, all for the target; the viewed reference adds none.
    EXPECT_EQ(queueSummary(), QStringList({"task upsert", "task upsert", "task delete"}));
}

TEST_F(WriteAccessTest, ACommentIsNoChangeOfTheRowItStandsUnder)
{
    // A viewer may comment, since a comment is a row of its own. The same call takes the id of a
    // task or of a project task.
    const db::TaskComment onTask = wait(repository.addComment(theirTask.id, "Seen", "Ana"));
    const db::TaskComment onProjectTask = wait(repository.addComment(theirProjectTask.id, "Me too", "Ana"));
    wait(repository.deleteComment(onTask));
    // No task or project task entry appears, so commenting leaves the rows above it out of the
    // queue.
    EXPECT_EQ(queueSummary(),
              QStringList({"taskcomment upsert", "taskcomment upsert", "taskcomment delete"}));
    EXPECT_TRUE(stored<db::TaskCommentsTable>(onTask.id)->deletedAt);
    EXPECT_FALSE(stored<db::TaskCommentsTable>(onProjectTask.id)->deletedAt);
}

} // namespace
