/*
 * Tests the repository's task list operations: creating, deleting, merging, archiving and linking
 * lists to projects. Typical tests set up rows, clear the queue, run one operation and then check
 * both the stored rows and what was queued for it. Two tests add SQL triggers that make a write
 * fail partway, to show that nothing of it remains. The live queries are checked for which lists
 * they show and in what order.
 */
#include "repository_fixture.h"

using namespace tavrik;

namespace {

class ListTest : public test::RepositoryTest {
protected:
    QStringList names(const std::vector<db::TaskList>& lists)
    {
        QStringList found;
        for (const db::TaskList& list : lists)
            found << list.name;
        return found;
    }
    // Returns a reference into the live query, so the query must outlive its use. A temporary
    // lasts only to the end of the full expression; a result that is kept needs a named query.
    template <class T>
    const T& firstValue(const std::unique_ptr<sql::LiveQuery<T>>& live)
    {
        EXPECT_TRUE(test::waitUntil([&] { return live->value().has_value(); }));
        return *live->value();
    }
};

TEST_F(ListTest, NewListsTakeTheCounterTheirColourAndTheActiveSpace)
{
    const db::TaskList first = wait(repository.createList("Errands"));
    EXPECT_EQ(first.position, 101);
    EXPECT_EQ(first.color, "#e9683f");
    EXPECT_EQ(first.space, "work");
    EXPECT_FALSE(first.isMain);

    // The new space applies to lists created from here on. The change itself adds nothing to the
    // queue, which holds just the two lists below.
    wait(repository.setActiveSpace("personal"));
    const db::TaskList second = wait(repository.createList("Home"));
    EXPECT_EQ(second.position, 102);
    EXPECT_EQ(second.color, "#3563e9");
    EXPECT_EQ(second.space, "personal");

    const auto queued = mutations();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[1].entity, "tasklist");
    EXPECT_EQ(queued[1].entityId, second.id);
    // The payload carries the whole list and not just the name given, with null and false for the
    // unset project fields.
    EXPECT_EQ(queued[1].data, R"({"name":"Home","color":"#3563e9","position":102,"archived":false,)"
                              R"("project":null,"project_main":false,"space":"personal"})");
}

TEST_F(ListTest, DeletingAListMarksEveryTaskWithTheSameTimeAndQueuesOnlyTheList)
{
    const db::TaskList main = putList("Today", true);
    const db::TaskList list = wait(repository.createList("Errands"));
    const db::Task kept = wait(repository.createTask(list.id, "kept"));
    const db::Task earlier = wait(repository.createTask(list.id, "earlier"));
    // This task already has a deletion time when the list goes, and the list's deletion replaces
    // it with its own.
    wait(repository.deleteTask(earlier));
    // Putting the task on today creates a second task with its own id in the main list, so
    // deleting the original list must not touch it.
    const db::Task ref = wait(repository.putListTaskOnToday(task(kept.id)));
    clearMutations();
    // Separates the deletion time from the creation time, so the checks below can tell which of
    // the two was written.
    clock.advanceSecs(60);

    wait(repository.deleteList(list.id));
    const QDateTime at = seconds(clock.now());
    const db::TaskList deleted = *stored<db::TaskListsTable>(list.id);
    EXPECT_EQ(deleted.deletedAt, at);
    EXPECT_EQ(deleted.updatedAt, at);
    for (const QString& id : {kept.id, earlier.id}) {
        EXPECT_EQ(task(id).deletedAt, at);
        // The tasks get a deletion time but keep their old updatedAt, still the creation time from
        // a minute earlier. Only the list itself has its updatedAt changed.
        EXPECT_EQ(task(id).updatedAt, task(kept.id).createdAt);
    }
    EXPECT_FALSE(task(ref.id).deletedAt);
    const auto queued = mutations();
    // A single entry for the list stands for all its tasks; they are not queued one by one.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].op, "delete");
    EXPECT_EQ(queued[0].data, "{}");
    EXPECT_EQ(main.id, task(ref.id).listId);
}

TEST_F(ListTest, MergingIntoAMainListAppendsTheTasksInOrderAndDatesThem)
{
    const db::TaskList main = putList("Today", true);
    const db::TaskList from = wait(repository.createList("Errands"));
    QStringList ids;
    for (const char* title : {"one", "two", "three"})
        ids << wait(repository.createTask(from.id, title)).id;
    const db::Task high = wait(repository.createTask(main.id, "high"));
    // Raises the highest position in the target to 500, so the appended tasks must get 501, 502
    // and 503.
    store.sync(
        [&](sql::Connection& c) { c.execute("UPDATE tasks SET position = 500 WHERE id = ?", {high.id}); });
    // Finishing the middle task shows that done tasks are moved too, in their old place and still
    // done.
    const db::Task done = task(ids[1]);
    wait(repository.toggleTask(done));
    clearMutations();

    wait(repository.mergeLists(from, main));
    for (int i = 0; i < 3; ++i) {
        const db::Task moved = task(ids[i]);
        EXPECT_EQ(moved.listId, main.id);
        EXPECT_EQ(moved.position, 501 + i);
        // Joining a main list schedules the tasks for today, although they had no date before.
        EXPECT_EQ(moved.scheduledDate, today());
        EXPECT_EQ(moved.color, from.color);
    }
    EXPECT_TRUE(task(ids[1]).done);
    EXPECT_TRUE(stored<db::TaskListsTable>(from.id)->deletedAt);

    QStringList order;
    for (const db::PendingMutation& m : mutations())
        order << m.entity + ":" + m.op;
    // The order matters as well as the content: the moved tasks are queued before the deletion of
    // the list they came from.
    EXPECT_EQ(order, (QStringList{"task:upsert", "task:upsert", "task:upsert", "tasklist:upsert",
                                  "tasklist:delete"}));
}

TEST_F(ListTest, MergingIntoAnOrdinaryListLeavesTheTasksUndated)
{
    const db::TaskList from = wait(repository.createList("A"));
    const db::TaskList into = wait(repository.createList("B"));
    // The task starts with a date so that the test proves the merge clears it, not merely that
    // none is added.
    const db::Task dated = wait(repository.createTask(from.id, "dated", {.scheduledDate = today()}));
    wait(repository.mergeLists(from, into));
    EXPECT_EQ(task(dated.id).listId, into.id);
    EXPECT_FALSE(task(dated.id).scheduledDate);
}

TEST_F(ListTest, AFailedMergeMovesNothing)
{
    const db::TaskList from = wait(repository.createList("A"));
    const db::TaskList into = wait(repository.createList("B"));
    const db::Task first = wait(repository.createTask(from.id, "first"));
    const db::Task broken = wait(repository.createTask(from.id, "broken"));
    store.sync([&](sql::Connection& c) {
        // A trigger takes no bound values; the id is a UUID.
        c.execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON pending_mutations WHEN NEW.entity_id = "
                           "'%1' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                .arg(broken.id));
    });
    // Entries from the setup would otherwise hide whether the failed merge left something in the
    // queue.
    clearMutations();

    EXPECT_THROW(wait(repository.mergeLists(from, into)), sql::Error);
    EXPECT_EQ(task(first.id).listId, from.id);
    EXPECT_FALSE(stored<db::TaskListsTable>(from.id)->deletedAt);
    EXPECT_TRUE(mutations().empty());
}

TEST_F(ListTest, MergingAListIntoItselfIsRefused)
{
    const db::TaskList list = wait(repository.createList("A"));
    const db::Task kept = wait(repository.createTask(list.id, "kept"));
    // Source and target are the same list here, and a merge deletes its source. The refusal must
    // come before anything is deleted, which the two checks below confirm.
    EXPECT_THROW(wait(repository.mergeLists(list, list)), repo::RepositoryError);
    EXPECT_FALSE(task(kept.id).deletedAt);
    EXPECT_FALSE(stored<db::TaskListsTable>(list.id)->deletedAt);
}

TEST_F(ListTest, AProjectHasAtMostOneMainList)
{
    const db::Project project = putProject("Launch");
    const db::TaskList a = wait(repository.createList("A"));
    const db::TaskList b = wait(repository.createList("B"));
    wait(repository.setListProject(a, project.id, true));
    // Making B the main list also takes the flag away from A, without a separate call for A.
    wait(repository.setListProject(b, project.id, true));

    EXPECT_EQ(stored<db::TaskListsTable>(a.id)->projectMain, false);
    EXPECT_EQ(stored<db::TaskListsTable>(b.id)->projectMain, true);
    EXPECT_EQ(stored<db::TaskListsTable>(b.id)->projectId, project.id);

    clearMutations();
    // Passing no project clears the link and the main flag together, in one queued update. The row
    // is read back first because the local copy of B predates the link.
    wait(repository.setListProject(*stored<db::TaskListsTable>(b.id), std::nullopt));
    EXPECT_FALSE(stored<db::TaskListsTable>(b.id)->projectId);
    const auto queued = mutations();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_TRUE(queued[0].data.contains(R"("project":null,"project_main":false)"));
}

TEST_F(ListTest, AListMadeForAProjectIsLinkedInTheSameWriteAndOnlyTheFirstIsItsMain)
{
    const db::Project project = putProject("Launch");
    const db::TaskList first = wait(repository.createProjectList("Plans", project.id));
    const db::TaskList second = wait(repository.createProjectList("Notes", project.id));
    // The returned list equals the stored row in full, link included, so a caller need not read it
    // again.
    EXPECT_EQ(first, *stored<db::TaskListsTable>(first.id));
    EXPECT_EQ(first.projectId, project.id);
    EXPECT_EQ(first.projectMain, true);
    EXPECT_EQ(second.projectId, project.id);
    // The project already has a main list, so the second one is linked without the flag and the
    // first keeps it.
    EXPECT_EQ(second.projectMain, false);
    EXPECT_EQ(stored<db::TaskListsTable>(first.id)->projectMain, true) << "the main list stays main";
    const auto queued = mutationsOf("tasklist");
    ASSERT_FALSE(queued.empty());
    EXPECT_TRUE(queued.back().data.contains(R"("project_main":false)"));
    EXPECT_TRUE(queued.back().data.contains(project.id));

    // A failed write leaves no list behind, linked or not.
    store.sync([](sql::Connection& c) {
        // Only updates are refused, so inserting the list can succeed and a later step of the same
        // write fails. The search by name then proves that the insert was undone.
        c.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON task_lists "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    });
    EXPECT_ANY_THROW(wait(repository.createProjectList("Later", project.id)));
    EXPECT_EQ(all<db::TaskListsTable>(QStringLiteral("WHERE name = 'Later'")).size(), 0u);
}

TEST_F(ListTest, OtherAndArchivedListsFollowArchivingMostRecentFirst)
{
    // Neither this main list nor the one in the other space may appear in the results below.
    putList("Today", true);
    putList("Personal", false, "personal");
    const db::TaskList older = wait(repository.createList("Older"));
    clock.advanceSecs(60);
    const db::TaskList newer = wait(repository.createList("Newer"));

    auto other = repository.watchOtherLists("work");
    auto archived = repository.watchArchivedLists("work");
    EXPECT_EQ(names(firstValue(other)), (QStringList{"Newer", "Older"}));
    EXPECT_EQ(names(firstValue(archived)), QStringList());

    clock.advanceSecs(60);
    // Archives "Older" first and "Newer" a minute later, so the most recently archived list comes
    // out on top.
    wait(repository.updateList(older.copyWith({.archived = true})));
    clock.advanceSecs(60);
    wait(repository.updateList(newer.copyWith({.archived = true})));
    // A live query catches up some time after the write, so the test waits for the new result
    // instead of reading it straight away.
    ASSERT_TRUE(test::waitUntil([&] { return names(*archived->value()).size() == 2; }));
    EXPECT_EQ(names(*archived->value()), (QStringList{"Newer", "Older"}));
    ASSERT_TRUE(test::waitUntil([&] { return other->value()->empty(); }));
}

// Another window or program renamed the list; this one still holds the copy from before.
TEST_F(ListTest, AWriteFromAnOlderCopyKeepsWhatChangedSince)
{
    const db::Project project = putProject("Launch");
    using Write = std::function<QFuture<void>(repo::Repository&, const db::TaskList&)>;
    // Each entry is a different write that takes a list copy. All of them run against the same
    // situation, and the name identifies the failing one.
    const std::vector<std::pair<const char*, Write>> writes{
        {"archive",
         [](repo::Repository& r, const db::TaskList& l) { return r.updateList(l, {.archived = true}); }},
        {"colour", [](repo::Repository& r,
                      const db::TaskList& l) { return r.updateList(l, {.color = QString("#ff0000")}); }},
        {"project", [&project](repo::Repository& r,
                               const db::TaskList& l) { return r.setListProject(l, project.id, true); }},
    };
    for (const auto& [name, write] : writes) {
        const db::TaskList older = putList("Groceries");
        // After this the stored name is "Market" while the copy in hand still says "Groceries".
        // The next write must change only its own field and not bring the old name back.
        wait(repository.updateList(older, {.name = QString("Market")}));
        wait(write(repository, older));

        EXPECT_EQ(stored<db::TaskListsTable>(older.id)->name, "Market") << name;
        // The queued payload is built from the stored row too; otherwise the stale name would
        // still be sent.
        EXPECT_TRUE(mutationsOf("tasklist").back().data.contains(R"("name":"Market")")) << name;
    }
}

TEST_F(ListTest, WatchListShowsADeletedListAndProjectListsPutTheMainOneFirst)
{
    const db::Project project = putProject("Launch");
    const db::TaskList plain = wait(repository.createList("Plain"));
    const db::TaskList primary = wait(repository.createList("Primary"));
    const db::TaskList unset = wait(repository.createList("Unset"));
    wait(repository.setListProject(plain, project.id));
    wait(repository.setListProject(primary, project.id, true));
    store.sync([&](sql::Connection& c) {
        // Sets the main flag to NULL, as opposed to false, directly in the table. Such a list must
        // still be shown, behind the main one.
        c.execute("UPDATE task_lists SET project_id = ?, project_main = NULL WHERE id = ?",
                  {project.id, unset.id});
    });
    EXPECT_EQ(names(firstValue(repository.watchProjectLists(project.id))),
              (QStringList{"Primary", "Plain", "Unset"}));

    wait(repository.deleteList(plain.id));
    const auto single = repository.watchList(plain.id);
    // Refers into the query above, which is why that query has a name and is not a temporary.
    const auto& shown = firstValue(single);
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->deletedAt);
    // Of the three lists created, the deleted one is missing here, although watching it by id
    // still shows it.
    EXPECT_EQ(firstValue(repository.watchAllLists()).size(), 2u);
}

} // namespace
