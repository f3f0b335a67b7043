/*
 * Tests the references that stand in a main list and point at a task or project task kept
 * elsewhere. They follow a reference from its making through ticking, renaming and deleting, from
 * its own side and from the target's, and check both the rows and the queued mutations. Rows are
 * read again with task() after a write, since a db::Task held by the test is a copy that does not
 * change. clearMutations marks where the checked part begins, so that the queue then holds that
 * part's entries alone.
 */
#include "repository_fixture.h"

using namespace tavrik;

namespace {

class TodayTest : public test::RepositoryTest {
protected:
    // The colour is unlike the others used here, so a test can tell when a reference took it from
    // this list.
    db::TaskList main = putList("Today", true, "work", "#000001");
    db::TaskList list = putList("Errands");

    db::Task addTask(const QString& title, const db::TaskList& to)
    {
        return task(wait(repository.createTask(to.id, title)).id);
    }
    db::Task refFor(const QString& targetId) { return *wait(repository.todayRefFor(targetId)); }
    // A second reference, as another device could have made it before the two synchronised.
    db::Task secondRef(const db::Task& target)
    {
        // Calls insertTodayRef directly, because putListTaskOnToday would hand back the reference
        // that already exists instead of making another.
        return task(store
                        .sync([&](sql::Connection& c) {
                            return repo::TodayReferences::insertTodayRef(
                                *repository.context(), c, main,
                                {.title = target.title, .color = "#000002", .refTaskId = target.id});
                        })
                        .id);
    }
};

TEST_F(TodayTest, PuttingATaskOnTodayMakesOneReferenceInTheMainList)
{
    const db::Task target = addTask("Buy milk", list);
    wait(repository.setPriority(target, 2));
    // target still holds the priority from before setPriority, so the stored row is fetched for
    // the comparison.
    const db::Task prioritised = task(target.id);
    clearMutations();

    const db::Task ref = wait(repository.putListTaskOnToday(prioritised));
    EXPECT_EQ(ref.listId, main.id);
    EXPECT_EQ(ref.refTaskId, target.id);
    EXPECT_FALSE(ref.refProjectTaskId);
    EXPECT_FALSE(ref.refProjectId);
    EXPECT_EQ(ref.title, "Buy milk");
    EXPECT_EQ(ref.priority, 2);
    EXPECT_EQ(ref.color, prioritised.color);
    EXPECT_EQ(ref.scheduledDate, today());
    EXPECT_FALSE(ref.done);
    const auto queued = mutations();
    // One entry for the new reference and one for the main list it was put in, in that order.
    ASSERT_EQ(queued.size(), 2u);
    // Only the end of the data is compared: a reference to a list's task names it in ref_task and
    // leaves ref_project_task null.
    EXPECT_TRUE(queued[0].data.endsWith(
        QStringLiteral(R"("ref_task":"%1","ref_project_task":null})").arg(target.id)));
    EXPECT_EQ(queued[1].entityId, main.id);

    // A ticked reference still counts as being on Today: asking again returns the same row and
    // queues nothing.
    wait(repository.toggleTask(task(ref.id)));
    clearMutations();
    EXPECT_EQ(wait(repository.putListTaskOnToday(prioritised)).id, ref.id);
    EXPECT_TRUE(mutations().empty());
}

TEST_F(TodayTest, TheReferenceGoesToTheMainListOfTheTargetsSpace)
{
    const db::TaskList personalMain = putList("Today", true, "personal");
    const db::TaskList personalList = putList("Home", false, "personal");
    // No list of this space is a main one, so the reference of "b" falls back to the main list of
    // another space.
    const db::TaskList orphanSpace = putList("Elsewhere", false, "holiday");

    EXPECT_EQ(wait(repository.putListTaskOnToday(addTask("a", personalList))).listId, personalMain.id);
    EXPECT_EQ(wait(repository.putListTaskOnToday(addTask("b", orphanSpace))).listId, main.id);
}

TEST_F(TodayTest, WithoutAnyMainListNothingIsWritten)
{
    // Deletes the main list behind the repository's back, so that the search for one comes up
    // empty.
    store.sync(
        [](sql::Connection& c) { c.execute("UPDATE task_lists SET deleted_at = 1 WHERE is_main = 1"); });
    const db::Task target = addTask("a", list);
    clearMutations();
    try {
        wait(repository.putListTaskOnToday(target));
        FAIL() << "expected an error";
    } catch (const repo::RepositoryError& error) {
        EXPECT_STREQ(error.what(), "no main list");
    }
    EXPECT_TRUE(mutations().empty());
    // The counter started at 100 and addTask took 101. The failed call must not use up a position,
    // so the value stays there.
    EXPECT_EQ(value("ord"), "101");
}

TEST_F(TodayTest, AReferenceOfALinkedListCarriesItsProject)
{
    const db::Project project = putProject("Launch");
    // The project is set on the list, not on the task; the reference gets its refProjectId by way
    // of the list.
    wait(repository.setListProject(list, project.id));
    EXPECT_EQ(wait(repository.putListTaskOnToday(addTask("a", list))).refProjectId, project.id);
}

TEST_F(TodayTest, CompletingAReferenceCompletesItsTargetAndItsOtherReferences)
{
    const db::Task target = addTask("Buy milk", list);
    const db::Task ref = wait(repository.putListTaskOnToday(target));
    const db::Task other = secondRef(target);
    clearMutations();
    // Moves the clock so that doneAt can be told from the time the rows were created.
    clock.advanceSecs(60);

    wait(repository.toggleTask(task(ref.id)));
    EXPECT_TRUE(task(target.id).done);
    EXPECT_EQ(task(target.id).doneAt, seconds(clock.now()));
    EXPECT_TRUE(task(other.id).done);
    QStringList written;
    for (const db::PendingMutation& m : mutations())
        written << m.entityId;
    // The queue order is part of the check: the ticked reference first, then its target, then the
    // target's other references.
    EXPECT_EQ(written, (QStringList{ref.id, target.id, other.id}));

    // Unticking takes the same path and must also clear doneAt, not only done.
    clock.advanceSecs(60);
    wait(repository.toggleTask(task(ref.id)));
    for (const QString& id : {target.id, other.id}) {
        EXPECT_FALSE(task(id).done);
        EXPECT_FALSE(task(id).doneAt);
    }
}

TEST_F(TodayTest, CompletingATargetCompletesItsOpenReferencesAndClearsTheirFocus)
{
    const db::Task target = addTask("Buy milk", list);
    const db::Task ref = wait(repository.putListTaskOnToday(target));
    wait(repository.setFocus(task(ref.id)));
    clock.advanceSecs(60);

    wait(repository.toggleTask(task(target.id)));
    const db::Task mirrored = task(ref.id);
    EXPECT_TRUE(mirrored.done);
    EXPECT_EQ(mirrored.doneAt, seconds(clock.now()));
    // focused is optional, and an empty optional does not equal false, so this asks for a stored
    // false.
    EXPECT_EQ(mirrored.focused, false);

    // The target is read again because the copy from addTask still says it is open.
    wait(repository.toggleTask(task(target.id)));
    EXPECT_FALSE(task(ref.id).done);
    EXPECT_FALSE(task(ref.id).doneAt);
}

TEST_F(TodayTest, TitlesFollowTheTargetOnly)
{
    const db::Task target = addTask("Buy milk", list);
    const db::Task open = wait(repository.putListTaskOnToday(target));
    const db::Task done = secondRef(target);
    wait(repository.toggleTask(task(done.id)));
    // That completed the target and the first reference too; reopen the first one alone.
    store.sync([&](sql::Connection& c) { c.execute("UPDATE tasks SET done = 0 WHERE id = ?", {open.id}); });

    // The new title reaches open and done references alike.
    wait(repository.updateTask(task(target.id).copyWith({.title = QString("Buy oat milk")})));
    EXPECT_EQ(task(open.id).title, "Buy oat milk");
    EXPECT_EQ(task(done.id).title, "Buy oat milk");

    // The other direction does not hold: a reference renamed to "Milk!" changes alone, with one
    // entry queued.
    clearMutations();
    wait(repository.updateTask(task(open.id).copyWith({.title = QString("Milk!")})));
    EXPECT_EQ(task(target.id).title, "Buy oat milk");
    EXPECT_EQ(mutations().size(), 1u);

    // Ticking the reference brings back the target's title, so "Milk!" does not last.
    wait(repository.toggleTask(task(open.id)));
    EXPECT_EQ(task(open.id).title, "Buy oat milk");
}

TEST_F(TodayTest, DeletingATargetRetiresItsOpenReferencesOnly)
{
    const db::Task target = addTask("Buy milk", list);
    const db::Task open = wait(repository.putListTaskOnToday(target));
    const db::Task done = secondRef(target);
    // Set by a statement, because toggleTask would complete the target and the open reference as
    // well.
    store.sync([&](sql::Connection& c) { c.execute("UPDATE tasks SET done = 1 WHERE id = ?", {done.id}); });
    clearMutations();

    wait(repository.deleteTask(task(target.id)));
    EXPECT_TRUE(task(open.id).deletedAt);
    EXPECT_FALSE(task(done.id).deletedAt);
    const auto deletes = mutationsOf("task");
    // The target's own deletion comes first, then that of the open reference. The done one stays
    // as a record of what was finished and gets no entry.
    ASSERT_EQ(deletes.size(), 2u);
    EXPECT_EQ(deletes[1].entityId, open.id);
    EXPECT_EQ(deletes[1].data, "{}");
}

TEST_F(TodayTest, RemovingFromTodayDeletesTheReferenceAndLeavesTheTarget)
{
    const db::Task target = addTask("Buy milk", list);
    const db::Task ref = wait(repository.putListTaskOnToday(target));
    clearMutations();
    // Takes the id of the target, not of the reference.
    wait(repository.removeFromToday(target.id));
    EXPECT_TRUE(task(ref.id).deletedAt);
    EXPECT_FALSE(task(target.id).deletedAt);
    EXPECT_EQ(mutations().size(), 1u);
    EXPECT_FALSE(wait(repository.todayRefFor(target.id)));

    // With no reference left the call does nothing. The queue was not cleared in between, so it
    // still counts the one entry from before.
    wait(repository.removeFromToday(target.id));
    EXPECT_EQ(mutations().size(), 1u);
}

TEST_F(TodayTest, AReferenceWithoutALiveTargetChangesOnlyItself)
{
    const db::Task target = addTask("Buy milk", list);
    const db::Task ref = wait(repository.putListTaskOnToday(target));
    // deleteTask would have retired the reference too; the statement leaves it live with a deleted
    // target.
    store.sync(
        [&](sql::Connection& c) { c.execute("UPDATE tasks SET deleted_at = 1 WHERE id = ?", {target.id}); });
    clearMutations();

    wait(repository.toggleTask(task(ref.id)));
    EXPECT_TRUE(task(ref.id).done);
    EXPECT_FALSE(task(target.id).done);
    EXPECT_EQ(mutations().size(), 1u);
}

TEST_F(TodayTest, AProjectTaskReferenceTakesTheProjectsColourAndTheTaskState)
{
    const db::Project project = putProject("Launch", R"(["Todo","Doing","Done"])");
    const db::ProjectTask projectTask = putProjectTask(project, "Write notes", "Todo");

    const db::Task ref = wait(repository.putProjectTaskOnToday(projectTask));
    EXPECT_EQ(ref.refProjectTaskId, projectTask.id);
    EXPECT_EQ(ref.refProjectId, project.id);
    EXPECT_EQ(ref.color, "#abcdef");
    EXPECT_EQ(ref.priority, 2);
    EXPECT_FALSE(ref.done);
    clearMutations();
    // A later time lets the check on the project's updatedAt prove that ticking touched the
    // project too.
    clock.advanceSecs(60);

    wait(repository.toggleTask(task(ref.id)));
    db::ProjectTask mirrored = *stored<db::ProjectTasksTable>(projectTask.id);
    EXPECT_EQ(mirrored.doneDate, today());
    EXPECT_EQ(mirrored.status, "Done");
    EXPECT_EQ(stored<db::ProjectsTable>(project.id)->updatedAt, seconds(clock.now()));
    const auto queued = mutationsOf("projecttask");
    ASSERT_EQ(queued.size(), 1u);
    // The text is compared whole, so the order of the fields matters as much as their values.
    EXPECT_EQ(queued[0].data,
              QStringLiteral(R"({"project":"%1","title":"Write notes","done_date":"2026-03-02","position":7,)"
                             R"("status":"Done","priority":2,"description":"","assignee_ids":""})")
                  .arg(project.id));

    wait(repository.toggleTask(task(ref.id)));
    mirrored = *stored<db::ProjectTasksTable>(projectTask.id);
    EXPECT_FALSE(mirrored.doneDate);
    EXPECT_EQ(mirrored.status, "Todo");
}

TEST_F(TodayTest, AProjectWithoutStatesKeepsTheProjectTasksStatus)
{
    const db::Project project = putProject("Plain");
    const db::ProjectTask projectTask = putProjectTask(project, "Write notes", "custom");
    const db::Task ref = wait(repository.putProjectTaskOnToday(projectTask));
    wait(repository.toggleTask(task(ref.id)));
    // Without states there is nothing to move the status to, so "custom" stays and doneDate alone
    // tells that the task is finished.
    EXPECT_EQ(stored<db::ProjectTasksTable>(projectTask.id)->status, "custom");
    EXPECT_TRUE(stored<db::ProjectTasksTable>(projectTask.id)->doneDate);
}

TEST_F(TodayTest, AProjectTaskWithoutItsProjectTakesTheMainListsColour)
{
    db::Project ghost = putProject("Ghost");
    const db::ProjectTask projectTask = putProjectTask(ghost, "Orphan");
    // Removes the row itself instead of marking it deleted, so the project task names a project
    // that cannot be found and the colour has to come from the main list.
    store.sync([&](sql::Connection& c) { c.execute("DELETE FROM projects WHERE id = ?", {ghost.id}); });
    const db::Task ref = wait(repository.putProjectTaskOnToday(projectTask));
    EXPECT_EQ(ref.color, main.color);
    EXPECT_EQ(ref.listId, main.id);
}

} // namespace
