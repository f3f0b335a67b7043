/*
 * Runs the checklist and comment operations of a repository against a stored database and compares
 * both the rows and the queued mutations. A test creates a parent, calls an operation, then reads
 * the last queue entry, a stored row or the first result of a live query. The clock moves only
 * when a test advances it, which makes positions and timestamps exact.
 */
#include "repository_fixture.h"

using namespace tavrik;

namespace {

class ChecklistTest : public test::RepositoryTest {
protected:
    // Built anew for each test, after the base fixture it depends on, so the tasks below have a
    // list to go into.
    db::TaskList list = putList("Errands");

    // Takes the live query by value, which keeps it alive while waiting and ends it on return. The
    // rows are therefore copied out rather than returned by reference.
    template <class T>
    std::vector<T> firstValue(std::unique_ptr<sql::LiveQuery<std::vector<T>>> live)
    {
        EXPECT_TRUE(test::waitUntil([&] { return live->value().has_value(); }));
        return *live->value();
    }
    // Needs at least one queued mutation, since it reads the back of the queue.
    QString lastData() { return mutations().back().data; }
};

TEST_F(ChecklistTest, ItemsNameTheirParentsKindAndPositionBySecond)
{
    const db::Task parent = wait(repository.createTask(list.id, "Pack"));
    const db::SubTask item = wait(repository.createSubTask(parent.id, "socks"));
    EXPECT_EQ(item.position, clock.now().toSecsSinceEpoch());
    EXPECT_EQ(mutations().back().entity, "subtask");
    EXPECT_EQ(lastData(), QStringLiteral(R"({"task":"%1","title":"socks","done":false,"position":%2})")
                              .arg(parent.id)
                              .arg(item.position));

    const db::ProjectTask projectTask = putProjectTask(putProject("Launch"), "Plan");
    wait(repository.createSubTask(projectTask.id, "outline"));
    EXPECT_TRUE(lastData().startsWith(QStringLiteral(R"({"project_task":"%1",)").arg(projectTask.id)));

    // An id found in neither table is still accepted, and the payload names it as a plain task.
    wait(repository.createSubTask("nowhere", "lost"));
    EXPECT_TRUE(lastData().startsWith(R"({"task":"nowhere",)"));
}

TEST_F(ChecklistTest, TheLiveSideWinsWhenATaskMovedBetweenTables)
{
    const db::Project project = putProject("Launch");
    const db::Task moving = wait(repository.createTask(list.id, "Moving"));
    // The task keeps its id when it moves, so afterwards the same id exists in both tables. The
    // repository has to pick the row that is not deleted to decide between the "task" and
    // "project_task" keys.
    wait(repository.moveTaskToProject(task(moving.id), project));
    wait(repository.createSubTask(moving.id, "step"));
    EXPECT_TRUE(lastData().startsWith(R"({"project_task":)"));
    wait(repository.addComment(moving.id, "hello", "Ana"));
    EXPECT_TRUE(lastData().startsWith(R"({"project_task":)"));

    // Back the other way: the task is live again, the project task deleted.
    store.sync([&](sql::Connection& c) {
        // Raw SQL flips which of the two rows is live without adding to the queue, so the next
        // entry comes from createSubTask alone.
        c.execute("UPDATE tasks SET deleted_at = NULL WHERE id = ?", {moving.id});
        c.execute("UPDATE project_tasks SET deleted_at = 1 WHERE id = ?", {moving.id});
    });
    wait(repository.createSubTask(moving.id, "step"));
    EXPECT_TRUE(lastData().startsWith(R"({"task":)"));
}

TEST_F(ChecklistTest, ItemsSortByPositionThenCreation)
{
    const db::Task parent = wait(repository.createTask(list.id, "Pack"));
    const db::SubTask first = wait(repository.createSubTask(parent.id, "first"));
    // One second separates "first" from the other two. Those two are created within the same
    // second and share a position, which leaves creation order to separate them.
    clock.advanceSecs(1);
    const db::SubTask later = wait(repository.createSubTask(parent.id, "later"));
    const db::SubTask sameSecond = wait(repository.createSubTask(parent.id, "same second"));
    EXPECT_EQ(later.position, sameSecond.position);
    EXPECT_GT(later.position, first.position);

    wait(repository.deleteSubTask(first));
    const auto items = firstValue(repository.watchSubTasks(parent.id));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].position, later.position);
    EXPECT_EQ(firstValue(repository.watchAllSubTasks()).size(), 2u);
    // The watches above only read, so the last entry is still the deletion, whose payload is an
    // empty object.
    EXPECT_EQ(mutations().back().data, "{}");
}

TEST_F(ChecklistTest, TogglingTwiceQueuesBothStates)
{
    const db::Task parent = wait(repository.createTask(list.id, "Pack"));
    const db::SubTask item = wait(repository.createSubTask(parent.id, "socks"));
    clearMutations();
    // Moving the clock makes the toggle's updatedAt differ from the creation time, so an untouched
    // timestamp would be noticed.
    clock.advanceSecs(5);
    wait(repository.toggleSubTask(item));
    // The row is read back so that the second toggle starts from done = true; the earlier copy
    // still says false.
    const db::SubTask ticked = *stored<db::SubTasksTable>(item.id);
    EXPECT_TRUE(ticked.done);
    EXPECT_EQ(ticked.updatedAt, seconds(clock.now()));
    wait(repository.toggleSubTask(ticked));
    const auto queued = mutations();
    // Two toggles cancel out locally, yet both are queued in order and neither is merged away.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_TRUE(queued[0].data.contains(R"("done":true)"));
    EXPECT_TRUE(queued[1].data.contains(R"("done":false)"));
    EXPECT_EQ(queued[1].op, "upsert");
}

TEST_F(ChecklistTest, CommentsKeepTheirAuthorLocallyAndListOldestFirst)
{
    const db::Task parent = wait(repository.createTask(list.id, "Pack"));
    const db::TaskComment first = wait(repository.addComment(parent.id, "first", "Ana"));
    const db::TaskComment second = wait(repository.addComment(parent.id, "second", "Ben"));
    clock.advanceSecs(1);
    // An empty author name is accepted.
    const db::TaskComment third = wait(repository.addComment(parent.id, "third", ""));

    EXPECT_EQ(stored<db::TaskCommentsTable>(first.id)->authorName, "Ana");
    const auto queued = mutationsOf("taskcomment");
    ASSERT_EQ(queued.size(), 3u);
    // The exact payload holds only the parent and the text, so the author's name exists only in
    // the local row.
    EXPECT_EQ(queued[0].data, QStringLiteral(R"({"task":"%1","text":"first"})").arg(parent.id));

    wait(repository.deleteComment(second));
    EXPECT_EQ(mutations().back().data, "{}");
    const auto shown = firstValue(repository.watchComments(parent.id));
    // The deleted comment is left out, and the remaining two come oldest first, one second apart.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].id, first.id);
    EXPECT_EQ(shown[1].id, third.id);
}

} // namespace
