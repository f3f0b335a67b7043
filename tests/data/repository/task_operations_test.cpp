/*
 * Checks what the repository's task operations leave behind in two places: the stored rows and the
 * queue of mutations meant for the server. Most tests put rows straight into the store, which
 * queues nothing, then run an operation, wait for its future and read both places back. Time comes
 * from a clock that the test advances by hand, so timestamps can be compared exactly, to the
 * second. Some tests refuse writes with SQL triggers to prove that a row and its mutation stand or
 * fall together, and others follow live queries until a change shows. The last test decodes tag
 * ids directly, without a store.
 */
#include "repository_fixture.h"

#include "debug_log.h"

#include <QSignalSpy>

using namespace tavrik;

namespace {

// Gives each test one ordinary list and one main list. They differ in two rules the tests rely on:
// a task on the ordinary list takes the list's colour, while the main list colours tasks by
// position and dates a task that is moved to it.
class TaskTest : public test::RepositoryTest {
protected:
    db::TaskList list = putList("Errands");
    db::TaskList main = putList("Today", true);

    db::Task addTask(const QString& title, const db::TaskList& to)
    {
        return task(wait(repository.createTask(to.id, title)).id);
    }
    // A task as another device would have made it, written without queueing anything.
    db::Task putTask(const QString& title, const db::Task::Changes& changes = {})
    {
        // The row goes into the ordinary list whatever the changes say about other fields. The
        // returned record is a copy from that moment: later writes do not alter it, so a test that
        // needs the current state has to read the task again.
        const db::Task record = foreignTask(title, list.id, changes);
        put<db::TasksTable>(record);
        return record;
    }
};

TEST_F(TaskTest, CreateTaskWritesTheRowItsMutationAndTouchesTheList)
{
    const db::Task created = wait(repository.createTask(list.id, "Buy milk", {.scheduledDate = today()}));

    // The returned task carries the full clock time, but the row holds whole seconds. Both
    // timestamps are cut to seconds first, so that the remaining fields can be compared in one go.
    db::Task expected = created;
    expected.createdAt = expected.updatedAt = seconds(clock.now());
    EXPECT_EQ(task(created.id), expected);
    // The counter stands at 100 and the list is empty, so the first position handed out is 100 + 1
    // = 101.
    EXPECT_EQ(created.position, 101);
    EXPECT_EQ(created.color, "#123456");
    EXPECT_EQ(created.createdAt, clock.now());
    const auto queued = mutations();
    // One creation queues two changes in a fixed order: the task first, then the list it was added
    // to.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].entity, "task");
    EXPECT_EQ(queued[0].entityId, created.id);
    EXPECT_EQ(queued[0].op, "upsert");
    // The payload is compared as text, so the order of the keys and the form of unset values are
    // part of what is checked: a missing date is null, a missing transcript is an empty string and
    // missing tags are an empty array. Adding a field to the payload means changing this string
    // too.
    EXPECT_EQ(
        queued[0].data,
        QStringLiteral(R"({"list":"%1","title":"Buy milk","type":"text","transcript":"","done":false,)"
                       R"("done_at":null,"scheduled_date":"2026-03-02","carried_since":null,)"
                       R"("is_recurring":false,"recurrence":"none","recur_weekday":null,"reminder_at":null,)"
                       R"("reminder_time":"","position":101,"color":"#123456","priority":0,"source":"",)"
                       R"("assignee":"","assignees":"","description":"","focused":false,"tags":[],)"
                       R"("media":null,"ref_task":null,"ref_project_task":null})")
            .arg(list.id));
    EXPECT_EQ(queued[0].updatedAt, seconds(clock.now()));
    EXPECT_EQ(queued[1].entity, "tasklist");
    EXPECT_EQ(queued[1].entityId, list.id);
    EXPECT_EQ(queued[1].data,
              R"({"name":"Errands","color":"#123456","position":0,"archived":false,"project":null,)"
              R"("project_main":false,"space":"work"})");
    // Touching the list is more than queueing it: its row must carry the same second.
    EXPECT_EQ(stored<db::TaskListsTable>(list.id)->updatedAt, seconds(clock.now()));
}

TEST_F(TaskTest, NewTasksTakeTheListColourOrThePaletteColourOfTheirPosition)
{
    EXPECT_EQ(wait(repository.createTask(list.id, "a")).color, "#123456");
    // The main list is still empty, yet its first task gets 102 and not 101, because the counter
    // is shared by the lists. The colour then follows from 102, not from the main list's own
    // colour.
    const db::Task onMain = wait(repository.createTask(main.id, "b"));
    EXPECT_EQ(onMain.position, 102);
    EXPECT_EQ(onMain.color, "#3563e9");
    // An unknown list id is not refused. The task is created and takes the palette colour of its
    // position, as there is no list row to take a colour from.
    const db::Task orphan = wait(repository.createTask("no-such-list", "c"));
    EXPECT_EQ(orphan.color, repo::itemColor(orphan.position));
    // Two touches for three tasks: the list that does not exist has no row to touch and queues
    // nothing.
    EXPECT_EQ(mutationsOf("tasklist").size(), 2u);
}

TEST_F(TaskTest, VoiceTasksKeepTheirTypeTranscriptAndMedia)
{
    // The task is read back from the store by its id, so the checks below cover what was written
    // and not just what createTask returned.
    const db::Task voice =
        task(wait(repository.createTask(list.id, "Call",
                                        {.type = "voice", .transcript = "call mum", .mediaId = "m1"}))
                 .id);
    EXPECT_EQ(voice.type, "voice");
    EXPECT_EQ(voice.transcript, "call mum");
    EXPECT_EQ(voice.mediaId, "m1");
    EXPECT_FALSE(voice.scheduledDate);
}

TEST_F(TaskTest, ABatchOfTasksIsWrittenWholeOrNotAtAll)
{
    // The refused draft stands in the middle on purpose: the first task has been inserted by the
    // time the second one fails, so an empty table afterwards proves a rollback and not merely an
    // early stop.
    const std::vector<repo::TaskDraft> drafts{{"Buy milk", {.type = "voice", .mediaId = "m1"}},
                                              {"Call Ana", {.scheduledDate = today()}},
                                              {"Book a table", {}}};
    // The store refuses the second task: the first one goes back with it.
    store.sync([](sql::Connection& c) {
        // In SQLite, RAISE(ABORT) undoes the failing statement but leaves an open transaction and
        // its earlier statements in place. Removing the first task is therefore up to the
        // transaction around the whole batch.
        c.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tasks WHEN NEW.title = 'Call Ana' "
                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    });
    EXPECT_THROW(wait(repository.createTasks(list.id, drafts)), std::exception);
    EXPECT_TRUE(all<db::TasksTable>().empty());
    // The queue has to be rolled back with the rows, or the server would be sent a task that the
    // store does not hold.
    EXPECT_TRUE(mutations().empty());

    // The same drafts are sent again without the trigger, which shows that the refusal left
    // nothing behind that hinders a second attempt.
    store.sync([](sql::Connection& c) { c.execute(QStringLiteral("DROP TRIGGER refuse")); });
    const std::vector<db::Task> created = wait(repository.createTasks(list.id, drafts));
    ASSERT_EQ(created.size(), 3u);
    // Each draft takes a larger position than the one before, so sorting by position must give
    // back the order of the drafts.
    const std::vector<db::Task> rows = all<db::TasksTable>(QStringLiteral("ORDER BY position"));
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id, created[i].id);
        EXPECT_EQ(rows[i].title, drafts[i].title);
    }
    EXPECT_EQ(rows[0].type, "voice");
    EXPECT_EQ(rows[0].mediaId, "m1");
    EXPECT_EQ(rows[1].scheduledDate, today());
    EXPECT_EQ(rows[2].type, "text");
    EXPECT_EQ(mutationsOf("task").size(), 3u);
}

TEST_F(TaskTest, ToggleCompletesWithTheTimeAndReopensKeepingFocus)
{
    const db::Task open = putTask("Focus me", {.focused = std::optional<bool>(true)});
    wait(repository.toggleTask(open));
    const db::Task done = task(open.id);
    EXPECT_TRUE(done.done);
    EXPECT_EQ(done.doneAt, seconds(clock.now()));
    // Completing a task takes the focus from it, in the same write.
    EXPECT_EQ(done.focused, false);

    // Ticking has just removed the focus, so a task that is both done and focused has to be put
    // into the store by hand. Without this step the test could not tell whether reopening keeps
    // the focus.
    const db::Task focusedDone = done.copyWith({.focused = std::optional<bool>(true)});
    putOver<db::TasksTable>(focusedDone);
    clock.advanceSecs(30);
    wait(repository.toggleTask(focusedDone));
    const db::Task reopened = task(open.id);
    EXPECT_FALSE(reopened.done);
    EXPECT_FALSE(reopened.doneAt);
    EXPECT_EQ(reopened.focused, true);
    // One mutation for each toggle; putting the focused row over the old one added none.
    EXPECT_EQ(mutationsOf("task").size(), 2u);
}

TEST_F(TaskTest, MoveTaskDatesItOnlyForAMainListAndDropsTheCarryDate)
{
    // Both dates are set, so the first move has something to clear: scheduled three days ago and
    // carried for five.
    const db::Task carried =
        putTask("Carried", {.scheduledDate = today().addDays(-3), .carriedSince = today().addDays(-5)});
    const db::TaskList other = putList("Other");

    // A move to an ordinary list clears the scheduled date and the carry date but leaves position
    // and colour alone, although the task now stands among other tasks.
    wait(repository.moveTask(carried, other));
    db::Task moved = task(carried.id);
    EXPECT_EQ(moved.listId, other.id);
    EXPECT_FALSE(moved.scheduledDate);
    EXPECT_FALSE(moved.carriedSince);
    EXPECT_EQ(moved.position, carried.position);
    EXPECT_EQ(moved.color, carried.color);

    // The task has no date at this point, so the date found afterwards can only come from the move
    // to the main list.
    wait(repository.moveTask(moved, main));
    moved = task(carried.id);
    EXPECT_EQ(moved.scheduledDate, today());
    // Only the receiving list is touched.
    const auto touched = mutationsOf("tasklist");
    // Two moves give two touches, in the order of the moves. The list the task left first,
    // Errands, is in neither of them.
    ASSERT_EQ(touched.size(), 2u);
    EXPECT_EQ(touched[0].entityId, other.id);
    EXPECT_EQ(touched[1].entityId, main.id);
}

TEST_F(TaskTest, RescheduleReopensTheTaskForThatDay)
{
    // The task starts out done and carried over, so that the three checks on cleared fields below
    // have something to prove.
    const db::Task done = putTask("Done", {.done = true,
                                           .doneAt = std::optional<QDateTime>(seconds(clock.now())),
                                           .carriedSince = today().addDays(-2)});
    wait(repository.rescheduleTask(done, clock.now().addDays(3)));
    const db::Task planned = task(done.id);
    EXPECT_FALSE(planned.done);
    EXPECT_FALSE(planned.doneAt);
    EXPECT_FALSE(planned.carriedSince);
    EXPECT_EQ(planned.scheduledDate, today().addDays(3));

    // The priority is set from the copy read after rescheduling, and the change is looked for in
    // the stored row.
    wait(repository.setPriority(planned, 3));
    EXPECT_EQ(task(done.id).priority, 3);
}

TEST_F(TaskTest, SetFocusLeavesExactlyOneFocusedTask)
{
    // Two tasks hold the focus at once, so setFocus must clear each focused task it finds and
    // cannot stop at the first.
    const db::Task a = putTask("a", {.focused = std::optional<bool>(true)});
    const db::Task b = putTask("b", {.focused = std::optional<bool>(true)});
    const db::Task c = putTask("c");

    wait(repository.setFocus(c));
    EXPECT_EQ(task(a.id).focused, false);
    EXPECT_EQ(task(b.id).focused, false);
    EXPECT_EQ(task(c.id).focused, true);
    // Three rows change and each queues its own mutation: a and b lose the focus, c gains it.
    EXPECT_EQ(mutations().size(), 3u);

    clearMutations();
    // Focusing the task that already has the focus changes no row, so nothing may be queued.
    wait(repository.setFocus(task(c.id)));
    EXPECT_TRUE(mutations().empty());

    // An empty optional means that no task should have the focus. Just one row still had it, hence
    // a single mutation.
    wait(repository.setFocus(std::nullopt));
    EXPECT_EQ(task(c.id).focused, false);
    EXPECT_EQ(mutations().size(), 1u);
}

TEST_F(TaskTest, WatchFocusFollowsTheOngoingTask)
{
    const db::Task a = putTask("a");
    auto live = repository.watchFocus();
    QSignalSpy spy(live.get(), &sql::LiveQueryBase::changed);
    // The result of a live query arrives through its signal, so the test waits for the first one
    // before it reads a value.
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 1; }));
    // There are two levels here: the outer one reaches the latest result of the query, and the
    // inner optional is empty while no task has the focus.
    EXPECT_FALSE(live->value()->has_value());

    wait(repository.setFocus(a));
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 2; }));
    EXPECT_EQ((*live->value())->id, a.id);
}

TEST_F(TaskTest, OneTaskAndTheTodayReferencesAreFollowedWithoutTheRest)
{
    const db::Task plain = putTask("plain");
    const db::Task ref = putTask("ref");
    const db::Task projectRef = putTask("project ref");
    store.sync([&](sql::Connection& c) {
        // The two kinds of reference are set by SQL in their own columns, and either one is enough
        // for a task to be listed. No row with the id 'elsewhere' or 'p-task' is created here, so
        // the query must not depend on finding the target.
        c.execute("UPDATE tasks SET ref_task_id = 'elsewhere' WHERE id = ?", {ref.id});
        c.execute("UPDATE tasks SET ref_project_task_id = 'p-task' WHERE id = ?", {projectRef.id});
    });
    auto refs = repository.watchTodayReferences();
    auto one = repository.watchTask(ref.id);
    QSignalSpy refsChanged(refs.get(), &sql::LiveQueryBase::changed);
    QSignalSpy oneChanged(one.get(), &sql::LiveQueryBase::changed);
    ASSERT_TRUE(test::waitUntil([&] { return refsChanged.count() == 1 && oneChanged.count() == 1; }));
    // Reads the current result at each call, which is what lets waitUntil poll it while updates
    // come in.
    const auto titles = [&] {
        QStringList shown;
        for (const db::Task& t : *refs->value())
            shown << t.title;
        return shown;
    };
    EXPECT_EQ(titles(), (QStringList{"ref", "project ref"}));
    EXPECT_EQ((*one->value())->title, u"ref");

    wait(repository.updateTask(task(ref.id).copyWith({.title = QStringLiteral("renamed")})));
    // Waits for the content instead of a number of signals, since the two queries refresh on their
    // own and either may be first.
    ASSERT_TRUE(test::waitUntil([&] { return (*one->value())->title == u"renamed"; }));
    ASSERT_TRUE(test::waitUntil([&] { return titles() == QStringList({"renamed", "project ref"}); }));

    // Deleting keeps the row and sets its deletedAt, so both queries have to leave out such rows
    // by themselves.
    wait(repository.deleteTask(task(ref.id)));
    ASSERT_TRUE(test::waitUntil([&] { return !one->value()->has_value(); })) << "a deleted task is gone";
    ASSERT_TRUE(test::waitUntil([&] { return titles() == QStringList({"project ref"}); }));
    EXPECT_EQ(task(plain.id).title, u"plain");
}

TEST_F(TaskTest, DeleteTaskTakesItsChecklistWithoutQueueingIt)
{
    const db::Task doomed = putTask("Doomed");
    const db::SubTask item = wait(repository.createSubTask(doomed.id, "step"));
    // This item is deleted ten seconds before the task is. The gap is what tells an item removed
    // by hand from one that goes with its task.
    const db::SubTask earlier = wait(repository.createSubTask(doomed.id, "earlier"));
    clock.advanceSecs(10);
    wait(repository.deleteSubTask(earlier));
    const QDateTime earlierDeletion = seconds(clock.now());
    // Creating and deleting the checklist items queued mutations of their own; they are dropped so
    // that the count at the end covers deleteTask alone.
    clearMutations();

    clock.advanceSecs(10);
    wait(repository.deleteTask(doomed));
    EXPECT_EQ(task(doomed.id).deletedAt, seconds(clock.now()));
    EXPECT_EQ(task(doomed.id).updatedAt, seconds(clock.now()));
    const db::SubTask cascaded = *stored<db::SubTasksTable>(item.id);
    // The item gets the same deletion time as its task but keeps its old updatedAt, so the cascade
    // does not look like an edit of the item.
    EXPECT_EQ(cascaded.deletedAt, seconds(clock.now()));
    EXPECT_EQ(cascaded.updatedAt, seconds(item.updatedAt));
    // An item that was already deleted keeps its own time. If the cascade overwrote it, restoring
    // the task could no longer tell the two kinds of item apart.
    EXPECT_EQ(stored<db::SubTasksTable>(earlier.id)->deletedAt, earlierDeletion);

    const auto queued = mutations();
    // The one mutation is that of the task: neither the checklist item nor the list is queued. A
    // deletion carries an empty object, as the id and the operation say it all.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].op, "delete");
    EXPECT_EQ(queued[0].data, "{}");
}

TEST_F(TaskTest, RestoreTaskQueuesThePayloadWithDeletedAtNull)
{
    const db::Task gone = putTask("Back", {.deletedAt = std::optional<QDateTime>(seconds(clock.now()))});
    wait(repository.restoreTask(gone));
    EXPECT_FALSE(task(gone.id).deletedAt);
    const auto queued = mutations();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].op, "upsert");
    // The payload of a new task ends with ref_project_task. A restored one adds an explicit null
    // for deleted_at, which says that the deletion is taken back.
    EXPECT_TRUE(queued[0].data.endsWith(R"("ref_project_task":null,"deleted_at":null})"));
}

TEST_F(TaskTest, UndoingADeleteBringsBackTheChecklistThatWentWithIt)
{
    const db::Task doomed = putTask("Call Bob");
    // The times are a minute apart: this item is deleted at the start, the other is created at 60
    // seconds, and the task is deleted at 120.
    const db::SubTask removedBefore = wait(repository.createSubTask(doomed.id, "old"));
    wait(repository.deleteSubTask(removedBefore));
    clock.advanceSecs(60);
    const db::SubTask item = wait(repository.createSubTask(doomed.id, "Find his number"));
    clock.advanceSecs(60);
    wait(repository.deleteTask(doomed));
    clock.advanceSecs(5);
    // The copy passed in dates from before the deletion and has no deletedAt. Which items went
    // with the task must therefore be worked out from the stored rows.
    wait(repository.restoreTask(doomed));

    EXPECT_FALSE(stored<db::SubTasksTable>(item.id)->deletedAt);
    EXPECT_TRUE(stored<db::SubTasksTable>(removedBefore.id)->deletedAt) << "deleted on its own, before";
}

TEST_F(TaskTest, ReorderWritesOnlyTasksWhosePositionChanges)
{
    const db::Task b = putTask("b", {.position = 1});
    const db::Task a = putTask("a", {.position = 2});
    // Positions are given out from 1 in the order of the argument. Here b gets 1 and a gets 2,
    // which they already have, so no row is written and nothing is queued.
    wait(repository.reorderTasks({b, a}));
    EXPECT_TRUE(mutations().empty());

    // Now a goes from 2 to 1 and b from 1 to 2: two rows change, two mutations follow.
    wait(repository.reorderTasks({a, b}));
    EXPECT_EQ(task(a.id).position, 1);
    EXPECT_EQ(task(b.id).position, 2);
    EXPECT_EQ(mutations().size(), 2u);
}

TEST_F(TaskTest, SortOpenFirstKeepsTheOrderWithinOpenAndDone)
{
    const db::Task done1 = putTask("d1", {.done = true, .position = 1});
    const db::Task open2 = putTask("o2", {.position = 2});
    const db::Task done3 = putTask("d3", {.done = true, .position = 3});
    const db::Task open4 = putTask("o4", {.position = 4});
    // The open tasks come first and take 1 and 2 (o2 from 2, o4 from 4), then the done ones take 3
    // and 4 (d1 from 1, d3 from 3). Within each group the old order holds.
    wait(repository.sortOpenFirst(list.id));
    EXPECT_EQ(task(open2.id).position, 1);
    EXPECT_EQ(task(open4.id).position, 2);
    EXPECT_EQ(task(done1.id).position, 3);
    EXPECT_EQ(task(done3.id).position, 4);
}

TEST_F(TaskTest, MoveTaskToProjectKeepsTheIdAndSetsTheStateFromCompletion)
{
    // The states are stored as JSON text, in order. A completed task must land in "Done", the last
    // of them.
    const db::Project project = putProject("Launch", R"(["Todo","Doing","Done"])");
    const db::Task done = putTask("Ship it", {.done = true,
                                              .doneAt = std::optional<QDateTime>(seconds(clock.now())),
                                              .priority = 2,
                                              .description = QString("why")});
    // The project task takes the next value of the shared counter, 300 + 1 = 301, and does not
    // keep the position the task had in its list.
    setValue("ord", "300");
    // Moves the clock past the moment of completion, so the project's updatedAt below must be the
    // time of the move and not doneAt.
    clock.advanceSecs(5);
    wait(repository.moveTaskToProject(done, project));

    // The new row is found under the old task's id, in another table. The old row stays as well,
    // marked as deleted.
    const db::ProjectTask moved = *stored<db::ProjectTasksTable>(done.id);
    EXPECT_EQ(moved.projectId, project.id);
    EXPECT_EQ(moved.status, "Done");
    EXPECT_EQ(moved.doneDate, today());
    EXPECT_EQ(moved.position, 301);
    EXPECT_EQ(moved.priority, 2);
    EXPECT_EQ(moved.description, "why");
    EXPECT_TRUE(task(done.id).deletedAt);
    EXPECT_EQ(stored<db::ProjectsTable>(project.id)->updatedAt, seconds(clock.now()));

    const auto queued = mutations();
    // The new project task is queued before the deletion of the old task. The project's row is
    // touched, but that queues no mutation of its own.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].entity, "projecttask");
    EXPECT_EQ(queued[0].data,
              QStringLiteral(R"({"project":"%1","title":"Ship it","done_date":"2026-03-02","position":301,)"
                             R"("status":"Done","priority":2,"description":"why","assignee_ids":"",)"
                             R"("deleted_at":null})")
                  .arg(project.id));
    EXPECT_EQ(queued[1].entity, "task");
    EXPECT_EQ(queued[1].op, "delete");
}

TEST_F(TaskTest, MoveTaskToProjectOfOpenTasksAndProjectsWithoutStates)
{
    const db::Project staged = putProject("Staged", R"(["Todo","Done"])");
    const db::Project plain = putProject("Plain");
    const db::Task open = putTask("open");
    const db::Task other = putTask("other", {.done = true});

    // An open task takes the first state and has no completion date.
    wait(repository.moveTaskToProject(open, staged));
    EXPECT_EQ(stored<db::ProjectTasksTable>(open.id)->status, "Todo");
    EXPECT_FALSE(stored<db::ProjectTasksTable>(open.id)->doneDate);
    // A project without states gives no status at all, not even to a completed task.
    wait(repository.moveTaskToProject(other, plain));
    EXPECT_FALSE(stored<db::ProjectTasksTable>(other.id)->status);
}

TEST_F(TaskTest, WatchTasksShowsWhatIsDueAndHidesTemplatesAndLaterDays)
{
    // The positions give the order of the result. Of the five tasks two are held back at first:
    // the one scheduled for tomorrow and the recurring template.
    putTask("tomorrow", {.scheduledDate = today().addDays(1), .position = 1});
    putTask("template", {.isRecurring = true, .recurrence = "daily", .position = 2});
    const db::Task plain = putTask("undated", {.position = 3});
    putTask("yesterday", {.scheduledDate = today().addDays(-1), .position = 4});
    const db::Task instance =
        putTask("instance", {.isRecurring = true, .recurrence = "daily", .position = 5});
    store.sync([&](sql::Connection& c) {
        // An instance is recurring just like its template; the origin id is what sets it apart and
        // lets it be shown. It is written by SQL after the row has been put.
        c.execute("UPDATE tasks SET origin_task_id = 'template-id' WHERE id = ?", {instance.id});
    });

    auto live = repository.watchTasks(list.id);
    QSignalSpy spy(live.get(), &sql::LiveQueryBase::changed);
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 1; }));
    const auto titles = [&] {
        QStringList shown;
        for (const db::Task& t : *live->value())
            shown << t.title;
        return shown;
    };
    EXPECT_EQ(titles(), (QStringList{"undated", "yesterday", "instance"}));

    // The new day makes "tomorrow" due. The toggle that follows writes to the tasks, which makes
    // the live query run again and pick up the date.
    clock.advanceDays(1);
    wait(repository.toggleTask(plain));
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() >= 2; }));
    // "tomorrow" comes first because its position is 1. "undated" has just been ticked, yet it
    // stays in the list and in its place.
    EXPECT_EQ(titles(), (QStringList{"tomorrow", "undated", "yesterday", "instance"}));
}

TEST_F(TaskTest, AFailedQueueLeavesTheRowUntouched)
{
    const db::Task kept = putTask("kept");
    store.sync([](sql::Connection& c) {
        // The trigger stops the insert into the queue and not the change of the task, so the row
        // can only stay as it was if both belong to one transaction.
        c.execute("CREATE TRIGGER refuse BEFORE INSERT ON pending_mutations BEGIN SELECT RAISE(ABORT, "
                  "'full'); END");
    });
    EXPECT_THROW(wait(repository.updateTask(kept.copyWith({.title = QString("renamed")}))), sql::Error);
    // The whole record is compared, so a changed updatedAt would fail the test just as a changed
    // title would.
    EXPECT_EQ(task(kept.id), kept);
    EXPECT_TRUE(mutations().empty());
}

TEST_F(TaskTest, ATaskWhoseTagIdsAreNotJsonCanStillBeWrittenAndIsSentWithNone)
{
    const db::TaskList other = putList("Other");
    // Created before the first write, so that the lines logged by all five of them are collected.
    test::DebugLog log;
    db::Task broken = putTask("broken", {.tagIds = QString("[not json")});
    const db::Task second = putTask("second", {.position = 2, .tagIds = QString("[]")});
    // The writes run in this order on one and the same row, each from the state the last one left:
    // the lambdas hold broken by reference and the loop reads it again after each step.
    const auto writes = std::vector<std::pair<const char*, std::function<void()>>>{
        {"tick", [&] { wait(repository.toggleTask(broken)); }},
        {"move", [&] { wait(repository.moveTask(broken, other)); }},
        {"reorder",
         [&] {
             // The argument order gives second position 1 and broken position 2. The mutation of
             // second is left out by the filter in the loop.
             wait(repository.reorderTasks({second, broken}));
         }},
        {"delete", [&] { wait(repository.deleteTask(broken)); }},
        {"restore", [&] { wait(repository.restoreTask(broken)); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        clearMutations();
        write();
        broken = task(broken.id);
        EXPECT_EQ(broken.tagIds, "[not json") << "the stored text is left as it is";
        std::vector<db::PendingMutation> ofBroken;
        // Some of these writes also queue another task or a list, so only the mutations of this
        // one row are counted.
        for (const db::PendingMutation& m : mutations()) {
            if (m.entity == "task" && m.entityId == broken.id)
                ofBroken.push_back(m);
        }
        ASSERT_EQ(ofBroken.size(), 1u);
        // The deletion has an empty payload and therefore no tags to look at.
        if (ofBroken[0].op == "upsert") {
            EXPECT_TRUE(ofBroken[0].data.contains(R"("tags":[],)"));
        }
    }
    EXPECT_TRUE(broken.done);
    EXPECT_EQ(broken.listId, other.id);
    EXPECT_FALSE(broken.deletedAt);
    // Four of the five writes send a full payload without readable tags, but the problem is logged
    // once, not each time.
    EXPECT_EQ(log.linesStartingWith("task payload: ").size(), 1);
}

TEST_F(TaskTest, TagIdsThatAreJsonButNoListAreSentAsNoTags)
{
    // Each of these texts parses as JSON, so a check for parse errors alone would let them
    // through; the value must also be an array. The stored text stays as it is and just the
    // payload falls back to no tags.
    for (const char* tagIds : {"{}", R"({"t-1":true})", "7", "null"}) {
        SCOPED_TRACE(tagIds);
        const db::Task odd = putTask("odd", {.tagIds = QString(tagIds)});
        clearMutations();
        wait(repository.toggleTask(odd));
        EXPECT_TRUE(task(odd.id).done);
        EXPECT_EQ(task(odd.id).tagIds, tagIds);
        const auto queued = mutations();
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_TRUE(queued[0].data.contains(R"("tags":[],)"));
    }
}

TEST_F(TaskTest, ChangesOfATaskThatIsNoLongerStoredAreStillQueued)
{
    const db::Task ghost = putTask("ghost");
    // Removes the row outright, unlike deleteTask, which keeps it with a deletion time. The copy
    // in ghost is now all that is left of the task.
    store.sync([&](sql::Connection& c) { c.execute("DELETE FROM tasks WHERE id = ?", {ghost.id}); });
    wait(repository.toggleTask(ghost));
    wait(repository.restoreTask(ghost));
    // Neither write brings the row back. Both mutations are built from the copy that was passed
    // in.
    EXPECT_FALSE(stored<db::TasksTable>(ghost.id));
    const auto queued = mutations();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_TRUE(queued[0].data.contains(R"("done":true)"));
    EXPECT_TRUE(queued[1].data.endsWith(R"("deleted_at":null})"));
}

// Another window or program renamed the task; this one still holds the copy from before and writes from
// it. Whatever it writes, the rename stays in the store and in what is queued for the server.
TEST_F(TaskTest, AWriteFromAnOlderCopyKeepsWhatChangedSince)
{
    using Write = std::function<QFuture<void>(repo::Repository&, const db::Task&)>;
    const std::vector<std::pair<const char*, Write>> writes{
        {"tick", [](repo::Repository& r, const db::Task& t) { return r.toggleTask(t); }},
        {"reopen",
         [](repo::Repository& r, const db::Task& t) { return r.toggleTask(t.copyWith({.done = true})); }},
        {"priority", [](repo::Repository& r, const db::Task& t) { return r.setPriority(t, 2); }},
        {"reschedule",
         [this](repo::Repository& r, const db::Task& t) { return r.rescheduleTask(t, today()); }},
        {"colour", [](repo::Repository& r,
                      const db::Task& t) { return r.updateTask(t, {.color = QString("#ff0000")}); }},
        {"move", [this](repo::Repository& r, const db::Task& t) { return r.moveTask(t, main); }},
        {"reorder", [](repo::Repository& r, const db::Task& t) { return r.reorderTasks({t}); }},
        {"focus", [](repo::Repository& r, const db::Task& t) { return r.setFocus(t); }},
        {"delete", [](repo::Repository& r, const db::Task& t) { return r.deleteTask(t); }},
        {"restore", [](repo::Repository& r, const db::Task& t) { return r.restoreTask(t); }},
    };
    for (const auto& [name, write] : writes) {
        // Position 5 matters for the reorder case: a list of one task gives it position 1, so the
        // row really changes and has to be queued.
        const db::Task older = putTask("Buy milk", {.position = qint64(5)});
        wait(repository.updateTask(older, {.title = QString("Buy oat milk")}));
        wait(write(repository, older));

        EXPECT_EQ(task(older.id).title, "Buy oat milk") << name;
        // The queue is not cleared between rounds, so the last entry is the one to look at. A
        // deletion carries no title, which is why just upserts are checked.
        const db::PendingMutation last = mutationsOf("task").back();
        if (last.op == "upsert") {
            EXPECT_TRUE(last.data.contains(R"("title":"Buy oat milk")"))
                << name << ": " << last.data.toStdString();
        }
    }
}

TEST(TagIdsOf, DecodesTheListAndRefusesAnythingElse)
{
    // The decoder itself is strict: it throws for a value that is not an array and for an array
    // with an element that is not a string. Sending no tags instead is done further up, when a
    // payload is built.
    EXPECT_EQ(repo::TaskOperations::tagIdsOf(db::Task{.tagIds = R"(["a","b"])"}), (QStringList{"a", "b"}));
    EXPECT_EQ(repo::TaskOperations::tagIdsOf(db::Task{.tagIds = "[]"}), QStringList());
    EXPECT_THROW(repo::TaskOperations::tagIdsOf(db::Task{.tagIds = "{}"}), repo::RepositoryError);
    EXPECT_THROW(repo::TaskOperations::tagIdsOf(db::Task{.tagIds = "[1]"}), repo::RepositoryError);
}

} // namespace
