/*
 * Runs the repository's project task and project update operations against a store and checks the
 * rows they write, the times they stamp and the mutations they queue. Most starting rows are put
 * straight into the store, which queues nothing; where the setup goes through the repository and
 * would add entries of its own, the queue is cleared before the step under test. Deletion is soft:
 * a deleted row stays readable with deletedAt set, so tests can still look it up by id. Times are
 * compared with the fixture's clock, which the tests advance by hand.
 */
#include "items_fixture.h"

using namespace tavrik;
using test::ItemsTest;

namespace {

class ProjectTaskOperationsTest : public ItemsTest {
protected:
    // Dereferences the lookup, so the row has to exist; a deleted row still qualifies, because
    // deletion only stamps it.
    db::ProjectTask projectTask(const QString& id) { return *stored<db::ProjectTasksTable>(id); }
    db::Task task(const QString& id) { return *stored<db::TasksTable>(id); }
    // Writes with sql::replace and not through the repository, so a starting state goes in without
    // a queued mutation. The returned copy equals the stored row and can be handed on to the
    // operation under test.
    db::ProjectTask withState(const db::ProjectTask& pt, const std::optional<QString>& status,
                              const std::optional<QDateTime>& doneDate)
    {
        const db::ProjectTask row = pt.copyWith({.doneDate = doneDate, .status = status});
        store.sync([row](sql::Connection& c) { sql::replace<db::ProjectTasksTable>(c, row); });
        return row;
    }
};

TEST_F(ProjectTaskOperationsTest, ANewProjectTaskIsQueuedWithEveryKeyAndTouchesItsProject)
{
    const db::Project project = putProject(QStringLiteral("Launch"));
    // Without this step the project could already carry the expected time, and the last check
    // would prove nothing.
    clock.advanceSecs(3);
    const db::ProjectTask created = wait(repository.createProjectTask(project.id, QStringLiteral("Write")));

    // The store has no ord entry yet, so the counter hands out its first number, 101.
    EXPECT_EQ(created.position, 101);
    // Expecting a single mutation also shows that touching the project queues nothing: its new
    // updatedAt, checked below, stays local.
    const db::PendingMutation m = onlyMutation();
    EXPECT_EQ(m.entity, QStringLiteral("projecttask"));
    EXPECT_EQ(m.entityId, created.id);
    // Absent values are written out and not omitted: the date becomes null, while status,
    // description and assignee_ids become empty strings.
    EXPECT_EQ(m.data, QStringLiteral(R"({"project":"%1","title":"Write","done_date":null,"position":101,)"
                                     R"("status":"","priority":0,"description":"","assignee_ids":""})")
                          .arg(project.id));
    EXPECT_EQ(stored<db::ProjectsTable>(project.id)->updatedAt, seconds(clock.now()));
}

// With a list of states, the last one means done and the first one is where a reopened task goes:
// toggling a done task in C gives A with no date, and toggling an open one gives C with today's
// date. Without states a toggle leaves the status X alone and changes just the date.
TEST_F(ProjectTaskOperationsTest, DoneAndTheTaskStatesMoveTogether)
{
    // State texts are trimmed when parsed, so the padded B is the same state as the B set below.
    const QString abc = QStringLiteral(R"(["A"," B ","C"])");
    // Seven days before the clock's today, 2026-03-02, so a kept date and a fresh one cannot be
    // confused.
    const QDateTime lastWeek = QDateTime(QDate(2026, 2, 23), QTime(0, 0));
    const std::optional<QDateTime> open;
    struct Case {
        const char* name;
        std::optional<QString> states;
        std::optional<QString> status;
        std::optional<QDateTime> doneDate;
        std::function<QFuture<void>(const db::ProjectTask&)> action;
        std::optional<QString> expectedStatus;
        // When true, today() is the expected date and expectedDoneDate is ignored, which is why
        // those cases leave it as {}.
        bool doneToday;
        std::optional<QDateTime> expectedDoneDate;
    };
    const auto toggle = [&](const db::ProjectTask& pt) { return repository.toggleProjectTask(pt); };
    const auto setStatus = [&](const char* s) {
        // Takes s by value, since this lambda runs later from the case table, when the outer
        // call's parameter is gone.
        return [&, s](const db::ProjectTask& pt) {
            return repository.setProjectTaskStatus(pt, QString::fromLatin1(s));
        };
    };
    // Setting the last state on a task that is already done keeps lastWeek, while the same call
    // from A stamps today. Without states no text counts as the last one, so even "Done" clears
    // the date.
    const std::vector<Case> cases = {
        {"toggle open with states", abc, std::nullopt, open, toggle, QStringLiteral("C"), true, {}},
        {"toggle done with states", abc, QStringLiteral("C"), lastWeek, toggle, QStringLiteral("A"), false,
         open},
        {"middle state reopens", abc, QStringLiteral("C"), lastWeek, setStatus("B"), QStringLiteral("B"),
         false, open},
        {"last state keeps the old day", abc, QStringLiteral("C"), lastWeek, setStatus("C"),
         QStringLiteral("C"), false, lastWeek},
        {"last state completes today",
         abc,
         QStringLiteral("A"),
         open,
         setStatus("C"),
         QStringLiteral("C"),
         true,
         {}},
        {"toggle without states",
         std::nullopt,
         QStringLiteral("X"),
         open,
         toggle,
         QStringLiteral("X"),
         true,
         {}},
        {"toggle back without states", std::nullopt, QStringLiteral("X"), lastWeek, toggle,
         QStringLiteral("X"), false, open},
        {"any status without states opens", std::nullopt, QStringLiteral("X"), lastWeek, setStatus("Done"),
         QStringLiteral("Done"), false, open},
    };
    for (const Case& c : cases) {
        // A new id for each case keeps the projects and their states apart within the one store.
        const db::Project project = putProject(QStringLiteral("P"), newUuidV4(), c.states);
        const db::ProjectTask pt =
            withState(putProjectTask(project, QStringLiteral("T")), c.status, c.doneDate);
        wait(c.action(pt));
        const db::ProjectTask row = projectTask(pt.id);
        EXPECT_EQ(row.status, c.expectedStatus) << c.name;
        EXPECT_EQ(row.doneDate, c.doneToday ? std::optional(today()) : c.expectedDoneDate) << c.name;
        EXPECT_EQ(row.updatedAt, seconds(clock.now())) << c.name;
    }
    // The queue is not cleared inside the loop, so the total allows one mutation per case and none
    // from the setup calls.
    EXPECT_EQ(mutations().size(), cases.size());
}

// Another window or program renamed the project task; this one still holds the copy from before.
TEST_F(ProjectTaskOperationsTest, AWriteFromAnOlderCopyKeepsWhatChangedSince)
{
    const db::Project project = putProject(QStringLiteral("Launch"), QStringLiteral(R"(["Open","Done"])"));
    using Write = std::function<QFuture<void>(repo::Repository&, const db::ProjectTask&)>;
    const std::vector<std::pair<const char*, Write>> writes{
        {"tick", [](repo::Repository& r, const db::ProjectTask& t) { return r.toggleProjectTask(t); }},
        {"state",
         [](repo::Repository& r, const db::ProjectTask& t) { return r.setProjectTaskStatus(t, "Done"); }},
        {"priority",
         [](repo::Repository& r, const db::ProjectTask& t) { return r.setProjectTaskPriority(t, 3); }},
        {"delete", [](repo::Repository& r, const db::ProjectTask& t) { return r.deleteProjectTask(t); }},
    };
    // The older copy still says "Write" while the store says "Write the notes". A write that saved
    // the passed object whole would bring the old title back, so each operation has to lay just
    // its own change over the stored row. This holds for the delete as well, whose row can still
    // be read afterwards.
    for (const auto& [name, write] : writes) {
        const db::ProjectTask older = putProjectTask(project, QStringLiteral("Write"));
        wait(repository.updateProjectTask(older.copyWith({.title = QStringLiteral("Write the notes")})));
        wait(write(repository, older));
        EXPECT_EQ(projectTask(older.id).title, QStringLiteral("Write the notes")) << name;
    }
}

TEST_F(ProjectTaskOperationsTest, ChangesReachTheTodayReferencesAndTheQueue)
{
    putList(QStringLiteral("Today"), true);
    const db::Project project = putProject(QStringLiteral("Launch"));
    const db::ProjectTask pt = putProjectTask(project, QStringLiteral("Write"));
    const db::Task ref = wait(repository.putProjectTaskOnToday(pt));
    // Drops whatever making the reference queued, so that the summary below starts with the edit.
    clearMutations();

    // The assignee names have no key in the payload checked at the end, which carries assignee_ids
    // alone. The null description shows up there as an empty string.
    wait(repository.updateProjectTask(pt.copyWith({.title = QStringLiteral("Write docs"),
                                                   .description = QString(),
                                                   .assigneeIds = QStringLiteral("[4,9]"),
                                                   .assignees = QStringLiteral(R"(["Ana","Bo"])")})));
    EXPECT_EQ(task(ref.id).title, QStringLiteral("Write docs"));
    wait(repository.toggleProjectTask(projectTask(pt.id)));
    EXPECT_TRUE(task(ref.id).done);
    wait(repository.setProjectTaskPriority(projectTask(pt.id), 3));

    // The edit and the toggle each queue the project task and then its Today reference, which
    // mirrors title and done. The priority change queues no task entry, which makes 2 + 2 + 1
    // entries.
    EXPECT_EQ(queueSummary(), QStringList({"projecttask upsert", "task upsert", "projecttask upsert",
                                           "task upsert", "projecttask upsert"}));
    // A mutation carries the whole row and not just the changed field: the title and date from the
    // earlier calls stand beside the new priority. The done date travels as a plain day, and
    // position 7 is the one putProjectTask gave the row.
    EXPECT_EQ(mutations().back().data,
              QStringLiteral(R"({"project":"%1","title":"Write docs","done_date":"2026-03-02","position":7,)"
                             R"("status":"","priority":3,"description":"","assignee_ids":"[4,9]"})")
                  .arg(project.id));
}

TEST_F(ProjectTaskOperationsTest, DeletingRemovesItsChecklistAndItsOpenReferences)
{
    putList(QStringLiteral("Today"), true);
    const db::Project project = putProject(QStringLiteral("Launch"));
    const db::ProjectTask pt = putProjectTask(project, QStringLiteral("Write"));
    const db::SubTask item = wait(repository.createSubTask(pt.id, QStringLiteral("outline")));
    const db::Task openRef = wait(repository.putProjectTaskOnToday(pt));
    // A done reference made on another device stays.
    db::Task otherDevice = openRef.copyWith({.done = true});
    otherDevice.id = newUuidV4();
    put<db::TasksTable>(otherDevice);
    clearMutations();

    // Separates the deletion stamps from the times at which the rows were made.
    clock.advanceSecs(20);
    wait(repository.deleteProjectTask(pt));

    EXPECT_EQ(projectTask(pt.id).deletedAt, seconds(clock.now()));
    EXPECT_EQ(stored<db::SubTasksTable>(item.id)->deletedAt, seconds(clock.now()));
    EXPECT_TRUE(task(openRef.id).deletedAt);
    EXPECT_FALSE(task(otherDevice.id).deletedAt);
    // The checklist item is stamped as deleted but gets no queue entry. The project task goes out
    // first, then its reference.
    EXPECT_EQ(queueSummary(), QStringList({"projecttask delete", "task delete"}));
    EXPECT_EQ(mutations().front().data, QStringLiteral("{}"));
}

// Moving a list task into a project keeps its id and leaves the old task row behind as deleted.
// Moving it back revives that row under the same id, which is how the voice type, transcript, tags
// and assignee return.
TEST_F(ProjectTaskOperationsTest, MovingBackToTheMainListRestoresWhatTheTaskOnceHad)
{
    const db::TaskList main = putList(QStringLiteral("Today"), true);
    const db::TaskList errands =
        putList(QStringLiteral("Errands"), false, QStringLiteral("work"), QStringLiteral("#0a0b0c"));
    const db::Project project = putProject(QStringLiteral("Launch"));
    const db::Task created = wait(repository.createTask(
        errands.id, QStringLiteral("Call"),
        {.type = QStringLiteral("voice"), .transcript = QStringLiteral("call the bank")}));
    const db::Task listTask = created.copyWith({.tagIds = QStringLiteral(R"(["t1"])"),
                                                .assignee = QStringLiteral("Ana"),
                                                .description = QStringLiteral("old")});
    // The tags, assignee and description exist only in the copy so far; they must be stored before
    // the move, or there would be nothing to restore.
    wait(repository.updateTask(listTask));
    const db::SubTask item = wait(repository.createSubTask(listTask.id, QStringLiteral("number")));
    wait(repository.moveTaskToProject(task(listTask.id), project));
    const db::ProjectTask pt = projectTask(listTask.id);
    const db::Task ref = wait(repository.putProjectTaskOnToday(pt));
    clearMutations();

    clock.advanceSecs(60);
    wait(repository.moveProjectTaskToList(pt, main));

    const db::Task moved = task(pt.id);
    EXPECT_FALSE(moved.deletedAt);
    EXPECT_EQ(moved.listId, main.id);
    EXPECT_EQ(moved.type, QStringLiteral("voice"));
    EXPECT_EQ(moved.transcript, QStringLiteral("call the bank"));
    EXPECT_EQ(moved.tagIds, QStringLiteral(R"(["t1"])"));
    EXPECT_EQ(moved.assignee, QStringLiteral("Ana"));
    // The colour is the one of Errands, where the task began, and not one taken from the target.
    // Landing in the main list is what dates the task today.
    EXPECT_EQ(moved.color, QStringLiteral("#0a0b0c"));
    EXPECT_EQ(moved.scheduledDate, today());
    EXPECT_EQ(moved.description, QStringLiteral("old"));
    // The checklist does not come along: its item ends up deleted, like the project task and the
    // Today reference.
    EXPECT_TRUE(stored<db::SubTasksTable>(item.id)->deletedAt);
    EXPECT_TRUE(projectTask(pt.id).deletedAt);
    EXPECT_TRUE(task(ref.id).deletedAt);
    EXPECT_EQ(queueSummary(),
              QStringList({"task upsert", "projecttask delete", "task delete", "tasklist upsert"}));
    // Only the two ends of the payload are compared. The explicit null for deleted_at matters
    // because the row had been deleted: it says that the task is live again.
    const QString payload = mutations().front().data;
    EXPECT_TRUE(
        payload.startsWith(QStringLiteral(R"({"list":"%1","title":"Call","type":"voice",)").arg(main.id)));
    EXPECT_TRUE(payload.endsWith(QStringLiteral(R"("ref_project_task":null,"deleted_at":null})")));
}

TEST_F(ProjectTaskOperationsTest, MovingIntoAnotherListTakesItsColourAndStaysUndated)
{
    const db::TaskList errands =
        putList(QStringLiteral("Errands"), false, QStringLiteral("work"), QStringLiteral("#0a0b0c"));
    const db::Project project = putProject(QStringLiteral("Launch"));
    const db::ProjectTask pt =
        withState(putProjectTask(project, QStringLiteral("Ship")), std::nullopt, today());

    // Priority 2 exists just in the copy passed in, not in the store, so the check below shows
    // that the move takes it from its argument.
    wait(repository.moveProjectTaskToList(pt.copyWith({.priority = 2}), errands));

    const db::Task moved = task(pt.id);
    EXPECT_EQ(moved.color, QStringLiteral("#0a0b0c"));
    // A list other than the main one gives no date. The project task's done date becomes doneAt,
    // and with no earlier list task under this id, type and tags fall back to "text" and an empty
    // JSON array.
    EXPECT_FALSE(moved.scheduledDate);
    EXPECT_TRUE(moved.done);
    EXPECT_EQ(moved.doneAt, today());
    EXPECT_EQ(moved.priority, 2);
    EXPECT_EQ(moved.type, QStringLiteral("text"));
    EXPECT_EQ(moved.tagIds, QStringLiteral("[]"));
}

TEST_F(ProjectTaskOperationsTest, AMoveThatFailsMidwayLeavesNothingBehind)
{
    const db::TaskList errands = putList(QStringLiteral("Errands"));
    const db::Project project = putProject(QStringLiteral("Launch"));
    const db::ProjectTask pt = putProjectTask(project, QStringLiteral("Ship"));
    // A former list task whose change the store refuses to queue.
    put<db::TasksTable>({.id = pt.id,
                         .createdAt = past(),
                         .updatedAt = past(),
                         .deletedAt = past(),
                         .listId = errands.id,
                         .title = QStringLiteral("Ship"),
                         .type = QStringLiteral("text"),
                         .recurrence = QStringLiteral("none"),
                         .color = QStringLiteral("#123456"),
                         .tagIds = QStringLiteral("[]")});
    // SQLite's ABORT undoes just the failing statement, so earlier writes of the move disappear
    // only when the whole move runs in one transaction that is rolled back. The trigger matches
    // the 'task' entry that a move queues.
    store.sync([](sql::Connection& c) {
        c.execute("CREATE TRIGGER refuse BEFORE INSERT ON pending_mutations WHEN NEW.entity = 'task' "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
    // A number drawn by the failed move would leave 301 here, so finding 300 again covers the
    // counter as well as the rows.
    setValue(QStringLiteral("ord"), QStringLiteral("300"));

    EXPECT_THROW(wait(repository.moveProjectTaskToList(pt, errands)), sql::Error);

    EXPECT_EQ(value(QStringLiteral("ord")), QStringLiteral("300"));
    EXPECT_TRUE(task(pt.id).deletedAt);
    EXPECT_FALSE(projectTask(pt.id).deletedAt);
    EXPECT_TRUE(mutations().empty());
}

TEST_F(ProjectTaskOperationsTest, PostingAnUpdateMarksTodaysItemsDoneWithoutQueuingThem)
{
    putList(QStringLiteral("Today"), true);
    const db::Project project = putProject(QStringLiteral("Launch"));
    const db::Task item = *wait(repository.ensureProjectItem(project, today()));
    // Posting now has to revive the day's item as well as mark it done.
    store.sync(
        [&](sql::Connection& c) { sql::replace<db::TasksTable>(c, item.copyWith({.deletedAt = past()})); });
    clock.advanceSecs(90);

    const db::ProjectUpdate update =
        wait(repository.postProjectUpdate(project, QStringLiteral("Shipped \"v1\""), QStringLiteral("m9")));

    const db::Task revived = task(item.id);
    EXPECT_FALSE(revived.deletedAt);
    EXPECT_TRUE(revived.done);
    // Here doneAt is the moment of posting, unlike a moved project task, which takes it from its
    // done date.
    EXPECT_EQ(revived.doneAt, seconds(clock.now()));
    EXPECT_FALSE(update.authorName);
    // The single mutation is the update itself; the change to the item stays local. Quotes in the
    // text must be escaped to keep the payload valid JSON.
    const db::PendingMutation m = onlyMutation();
    EXPECT_EQ(m.entity, QStringLiteral("projectupdate"));
    EXPECT_EQ(m.data,
              QStringLiteral(R"({"project":"%1","text":"Shipped \"v1\"","media":"m9"})").arg(project.id));
    EXPECT_EQ(stored<db::ProjectsTable>(project.id)->updatedAt, seconds(clock.now()));
}

TEST_F(ProjectTaskOperationsTest, AnUpdateOfAPausedProjectMakesNoItem)
{
    putList(QStringLiteral("Today"), true);
    const db::Project project =
        putProject(QStringLiteral("Launch"), newUuidV4(), std::nullopt, QStringLiteral("paused"));
    // A paused project still accepts and lists the update. The omitted media id becomes null in
    // the payload.
    wait(repository.postProjectUpdate(project, QStringLiteral("waiting")));

    EXPECT_TRUE(all<db::TasksTable>().empty());
    EXPECT_EQ(onlyMutation().data,
              QStringLiteral(R"({"project":"%1","text":"waiting","media":null})").arg(project.id));
    EXPECT_EQ(first(repository.watchProjectUpdates(project.id)).size(), 1u);
}

TEST_F(ProjectTaskOperationsTest, TheItemKeepsItsNameForTheDayAndExistsOnlyWhereItCan)
{
    const db::Project project = putProject(QStringLiteral("Launch"));
    // Has to run before putList, since the lack of a main list is the case tested.
    EXPECT_FALSE(wait(repository.ensureProjectItem(project, today()))) << "no main list";
    putList(QStringLiteral("Today"), true);
    // Status and deletion are judged from the project passed in; the stored row is unchanged in
    // both calls.
    EXPECT_FALSE(wait(
        repository.ensureProjectItem(project.copyWith({.status = QStringLiteral("completed")}), today())));
    EXPECT_FALSE(wait(repository.ensureProjectItem(project.copyWith({.deletedAt = past()}), today())));

    // The first call of a day fixes the title, so the renamed project gets the morning's item back
    // as it was. A day later a new item is made with the new name, which gives two rows, and none
    // of it is queued.
    const db::Task morning = *wait(repository.ensureProjectItem(project, today()));
    const db::Project renamed = project.copyWith({.name = QStringLiteral("Relaunch")});
    EXPECT_EQ(wait(repository.ensureProjectItem(renamed, today()))->title, morning.title);
    clock.advanceDays(1);
    EXPECT_EQ(wait(repository.ensureProjectItem(renamed, today()))->title,
              QStringLiteral("Update — Relaunch"));
    EXPECT_EQ(all<db::TasksTable>().size(), 2u);
    EXPECT_TRUE(mutations().empty());
}

TEST_F(ProjectTaskOperationsTest, ProjectTasksAndUpdatesListInTheirOrder)
{
    const db::Project project = putProject(QStringLiteral("Launch"));
    const db::Project other = putProject(QStringLiteral("Other"));
    const db::ProjectTask b = wait(repository.createProjectTask(project.id, QStringLiteral("b")));
    const db::ProjectTask c = wait(repository.createProjectTask(other.id, QStringLiteral("c")));
    // Made after b but listed before it: putProjectTask gives position 7, while the counter gave b
    // 101 and c 102.
    const db::ProjectTask a =
        withState(putProjectTask(project, QStringLiteral("a")), std::nullopt, std::nullopt);
    const db::ProjectTask gone = wait(repository.createProjectTask(project.id, QStringLiteral("gone")));
    wait(repository.deleteProjectTask(gone));

    EXPECT_EQ(idsOf(first(repository.watchProjectTasks(project.id))), QStringList({a.id, b.id}));
    EXPECT_EQ(idsOf(first(repository.watchAllProjectTasks())), QStringList({a.id, b.id, c.id}));

    const db::ProjectUpdate older = wait(repository.postProjectUpdate(project, QStringLiteral("one")));
    // Updates are listed newest first, so the two need different times for their order to be
    // settled.
    clock.advanceSecs(5);
    const db::ProjectUpdate newer = wait(repository.postProjectUpdate(project, QStringLiteral("two")));
    EXPECT_EQ(idsOf(first(repository.watchProjectUpdates(project.id))), QStringList({newer.id, older.id}));
}

} // namespace
