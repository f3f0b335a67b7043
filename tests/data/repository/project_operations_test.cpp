/*
 * Follows projects through creation, pausing, resuming, deletion, reordering and listing, together
 * with the daily update item that a project keeps in the tasks table. Project changes go through
 * the repository and are checked against both the stored rows and the mutation queue, while daily
 * items are written locally and queue nothing. Tests that expect a daily item first store a main
 * list for it to go into. Rows are sometimes replaced directly in the store to imitate earlier
 * states or another device, which leaves the queue untouched.
 */
#include "items_fixture.h"

using namespace tavrik;
using test::ItemsTest;

namespace {

// Daily item ids are derived from the project id and the day, so tests that expect literal item
// ids need a project id that does not vary.
const QString fixedProjectId = QStringLiteral("6f1c2a34-5b6d-4e7f-8a9b-0c1d2e3f4a5b");

class ProjectOperationsTest : public ItemsTest {
protected:
    // Deleted items are included, because the query does not filter on the deletion mark. Tests
    // rely on this to see which items were retired.
    std::vector<db::Task> itemsOf(const QString& projectId)
    {
        return store.sync([projectId](sql::Connection& c) {
            return sql::select<db::TasksTable>(
                c, QStringLiteral("WHERE project_id = ? ORDER BY scheduled_date"), {projectId});
        });
    }
    // The project must be stored, as the result is dereferenced unchecked. Tests with a local
    // variable called project have to reach this helper through this->.
    db::Project project(const QString& id) { return *stored<db::ProjectsTable>(id); }
};

TEST_F(ProjectOperationsTest, ANewProjectIsQueuedWithItsPayloadAndGetsTodaysUpdateItem)
{
    const db::TaskList main = putList(QStringLiteral("Today"), true);
    setValue(QStringLiteral("ord"), QStringLiteral("104"));
    const db::Project created =
        wait(repository.createProject(QStringLiteral("Launch"), QDateTime(QDate(2026, 4, 30), QTime(17, 0)),
                                      QStringLiteral("Ship it"), false));

    // The first project gets position 1 although ord was set to 104, so project positions do not
    // come from that counter.
    EXPECT_EQ(created.position, 1);
    EXPECT_EQ(created.color, QStringLiteral("#e39a17"));
    EXPECT_EQ(created.deadline, QDateTime(QDate(2026, 4, 30), QTime(17, 0)));
    EXPECT_EQ(project(created.id).deadline, created.deadline);
    const db::PendingMutation m = onlyMutation();
    EXPECT_EQ(m.entity, QStringLiteral("project"));
    // The deadline keeps its 17:00 in the returned project and in the row, but the payload carries
    // only the date. This is the sole mutation, so the update item created alongside is not
    // queued.
    EXPECT_EQ(m.data, QStringLiteral(R"({"name":"Launch","description":"Ship it","start_date":"2026-03-02",)"
                                     R"("deadline":"2026-04-30","status":"ongoing","paused_until":null,)"
                                     R"("color":"#e39a17","space":"work","pinned":false,"position":1,)"
                                     R"("task_statuses":""})"));

    const auto items = itemsOf(created.id);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, QStringLiteral("Update — Launch"));
    EXPECT_EQ(items[0].listId, main.id);
    EXPECT_EQ(items[0].scheduledDate, today());
    EXPECT_EQ(items[0].color, created.color);
}

// The live project at position 7 counts although it is in another space, and the deleted one at 50
// does not, so the new project gets 7 + 1 = 8.
TEST_F(ProjectOperationsTest, PositionsFollowTheLargestLiveProjectOfAnySpace)
{
    db::Project elsewhere = putProject(QStringLiteral("personal one"));
    store.sync([&](sql::Connection& c) {
        sql::replace<db::ProjectsTable>(
            c, elsewhere.copyWith({.position = 7, .space = QStringLiteral("personal")}));
    });
    db::Project deleted = putProject(QStringLiteral("deleted"));
    store.sync([&](sql::Connection& c) {
        sql::replace<db::ProjectsTable>(c, deleted.copyWith({.deletedAt = past(), .position = 50}));
    });

    const db::Project created =
        wait(repository.createProject(QStringLiteral("Next"), std::nullopt, QString(), true));
    EXPECT_EQ(created.position, 8);
    EXPECT_EQ(created.status, QStringLiteral("not_started"));
    EXPECT_TRUE(itemsOf(created.id).empty());
}

TEST_F(ProjectOperationsTest, TheDailyItemIdIsTheSameOnEveryDevice)
{
    putList(QStringLiteral("Today"), true);
    const db::Project project = putProject(QStringLiteral("Launch"), fixedProjectId);

    const auto item = wait(repository.ensureProjectItem(project, today()));
    ASSERT_TRUE(item);
    // Computed independently with RFC 4122 (Python's uuid.uuid5).
    EXPECT_EQ(item->id, QStringLiteral("a485f920-31fd-55a8-bcd6-a2eb35a94986"));
    clock.advanceDays(1);
    // The day is part of what the id is derived from, so the same project gets a different item on
    // the next day.
    EXPECT_EQ(wait(repository.ensureProjectItem(project, today()))->id,
              QStringLiteral("1b06778e-85d0-5ff0-b885-e7d37423a693"));
    // Nothing needs to be queued, as another device can derive the same id by itself. Changing how
    // the id is formed would give one day two different items across devices.
    EXPECT_TRUE(mutations().empty());
}

// Pausing marks today's open item as deleted but leaves yesterday's finished one. Resuming on the
// same day clears the mark on the existing row instead of adding another.
TEST_F(ProjectOperationsTest, PausingRetiresOpenItemsAndResumingRevivesTodaysItem)
{
    putList(QStringLiteral("Today"), true);
    const db::Project project = putProject(QStringLiteral("Launch"), fixedProjectId);
    const db::Task yesterday = *wait(repository.ensureProjectItem(project, today().addDays(-1)));
    store.sync([&](sql::Connection& c) {
        sql::replace<db::TasksTable>(c, yesterday.copyWith({.done = true, .doneAt = past()}));
    });
    const db::Task todays = *wait(repository.ensureProjectItem(project, today()));

    wait(repository.pauseProjectUntil(project, QDateTime(QDate(2026, 3, 10), QTime(15, 30))));
    const db::Project pausedRow = this->project(project.id);
    EXPECT_EQ(pausedRow.status, QStringLiteral("paused"));
    // The 15:30 is dropped: a pause is stored as midnight at the start of its last day.
    EXPECT_EQ(pausedRow.pausedUntil, QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    EXPECT_TRUE(stored<db::TasksTable>(todays.id)->deletedAt);
    EXPECT_FALSE(stored<db::TasksTable>(yesterday.id)->deletedAt);

    // Renaming a paused project keeps its pause; reopening clears it and revives the same item.
    wait(repository.updateProject(pausedRow.copyWith({.name = QStringLiteral("Launch 2")})));
    EXPECT_EQ(this->project(project.id).pausedUntil, pausedRow.pausedUntil);
    wait(repository.updateProject(this->project(project.id).copyWith({.status = QStringLiteral("ongoing")})));
    EXPECT_FALSE(this->project(project.id).pausedUntil);
    const db::Task revived = *stored<db::TasksTable>(todays.id);
    EXPECT_FALSE(revived.deletedAt);
    // The revived item keeps the title it was created with, although the project is called "Launch
    // 2" by now.
    EXPECT_EQ(revived.title, QStringLiteral("Update — Launch"));
    EXPECT_EQ(itemsOf(project.id).size(), 2u);
    // One entry each for the pause, the rename and the reopening; retiring and reviving the item
    // adds none.
    EXPECT_EQ(queueSummary(), QStringList({"project upsert", "project upsert", "project upsert"}));
}

TEST_F(ProjectOperationsTest, PausedProjectsResumeOnTheDayTheirPauseEnds)
{
    // The pause ends on the day the clocks go forward in Berlin.
    clock.set(QDateTime(QDate(2026, 3, 28), QTime(9, 0)));
    putList(QStringLiteral("Today"), true);
    const db::Project project = putProject(QStringLiteral("Launch"), fixedProjectId);
    // Cutting 15:00 down to midnight has to go by calendar date. On this day 02:00 jumps to 03:00,
    // so subtracting fifteen hours would land on 23:00 of the 28th.
    wait(repository.pauseProjectUntil(project, QDateTime(QDate(2026, 3, 29), QTime(15, 0))));
    const db::Project open = putProject(QStringLiteral("Pause without end"));
    wait(repository.updateProject(open.copyWith({.status = QStringLiteral("paused")})));

    // The return value is the number of projects resumed. On the 28th it is 0; on the 29th, the
    // end date itself, it is 1. A pause without an end date is left alone.
    EXPECT_EQ(wait(repository.resumeDueProjects(today())), 0);
    clock.advanceDays(1);
    EXPECT_EQ(wait(repository.resumeDueProjects(today())), 1);
    EXPECT_EQ(this->project(project.id).status, QStringLiteral("ongoing"));
    EXPECT_EQ(this->project(open.id).status, QStringLiteral("paused"));
    const auto items = itemsOf(project.id);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, QStringLiteral("015a0f9f-cc06-5297-9773-09b2e7bc0b9a"));
    EXPECT_EQ(items[0].scheduledDate, QDateTime(QDate(2026, 3, 29), QTime(0, 0)));
}

// Unlike pausing, deletion retires finished items too. The project's own tasks stay live, and the
// only entry queued is the deletion of the project.
TEST_F(ProjectOperationsTest, DeletingAProjectRetiresAllItsItemsAndLeavesItsTasks)
{
    putList(QStringLiteral("Today"), true);
    const db::Project project = putProject(QStringLiteral("Launch"));
    const db::Task done = *wait(repository.ensureProjectItem(project, today().addDays(-1)));
    store.sync([&](sql::Connection& c) { sql::replace<db::TasksTable>(c, done.copyWith({.done = true})); });
    wait(repository.ensureProjectItem(project, today()));
    const db::ProjectTask projectTask = putProjectTask(project, QStringLiteral("Write"));

    // Moves the clock so that the deletion time differs from the times at which the rows were
    // made.
    clock.advanceSecs(30);
    wait(repository.deleteProject(project));

    EXPECT_EQ(this->project(project.id).deletedAt, seconds(clock.now()));
    for (const db::Task& item : itemsOf(project.id))
        EXPECT_EQ(item.deletedAt, seconds(clock.now())) << item.id.toStdString();
    EXPECT_EQ(first(repository.watchProjectTasks(project.id)).size(), 1u);
    EXPECT_EQ(projectTask.id, first(repository.watchProjectTasks(project.id))[0].id);
    const db::PendingMutation m = onlyMutation();
    EXPECT_EQ(m.op, QStringLiteral("delete"));
    EXPECT_EQ(m.data, QStringLiteral("{}"));
}

// A sync may remove a row while a screen still shows it: the change is not stored, but it is queued,
// so the server still hears of it.
TEST_F(ProjectOperationsTest, ChangingAProjectThatIsNoLongerStoredStillQueuesTheChange)
{
    putList(QStringLiteral("Today"), true);
    const db::Project ghost{.id = fixedProjectId,
                            .createdAt = past(),
                            .updatedAt = past(),
                            .name = QStringLiteral("ghost"),
                            .startDate = today(),
                            .status = QStringLiteral("ongoing"),
                            .color = QStringLiteral("#3563e9"),
                            .space = QStringLiteral("work")};
    wait(repository.updateProject(ghost));
    EXPECT_FALSE(stored<db::ProjectsTable>(ghost.id));
    EXPECT_EQ(queueSummary(), QStringList({"project upsert"}));
    EXPECT_EQ(mutations()[0].entityId, ghost.id);
    // The daily item is created even though the project has no row, and the later delete still
    // finds and retires it.
    ASSERT_EQ(itemsOf(ghost.id).size(), 1u);
    EXPECT_FALSE(itemsOf(ghost.id)[0].deletedAt);

    clearMutations();
    wait(repository.deleteProject(ghost));
    EXPECT_FALSE(stored<db::ProjectsTable>(ghost.id));
    EXPECT_EQ(queueSummary(), QStringList({"project delete"}));
    EXPECT_TRUE(itemsOf(ghost.id)[0].deletedAt);
}

TEST_F(ProjectOperationsTest, ReorderingWritesOnlyChangedOwnProjects)
{
    std::vector<db::Project> projects;
    for (const char* name : {"a", "b", "c"}) {
        db::Project p = putProject(QString::fromLatin1(name));
        store.sync([&](sql::Connection& c) {
            // The size is read before push_back below, so the three projects get positions 1, 2
            // and 3.
            sql::replace<db::ProjectsTable>(c, p.copyWith({.position = qint64(projects.size() + 1)}));
        });
        projects.push_back(*stored<db::ProjectsTable>(p.id));
    }
    // The given order matches the stored positions, so nothing is written or queued.
    wait(repository.reorderProjects(projects));
    EXPECT_TRUE(mutations().empty());

    db::Project shared = putProject(QStringLiteral("shared"));
    store.sync([&](sql::Connection& c) {
        c.execute(QStringLiteral("UPDATE projects SET shared_role = 'viewer', position = 9 WHERE id = ?"),
                  {shared.id});
    });
    shared = *stored<db::ProjectsTable>(shared.id);
    const db::Project pinnedC = projects[2].copyWith({.pinned = true});
    // A project's place in the list gives its position, counting from 1. The shared project is not
    // written and stays at 9, but it still takes up the first place, so the others move from 1, 2,
    // 3 to 2, 3, 4.
    wait(repository.reorderProjects({shared, projects[0], projects[1], pinnedC}));

    EXPECT_EQ(this->project(shared.id).position, 9);
    EXPECT_EQ(this->project(projects[0].id).position, 2);
    EXPECT_EQ(this->project(projects[1].id).position, 3);
    EXPECT_EQ(this->project(pinnedC.id).position, 4);
    const auto queued = mutations();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].entityId, projects[0].id);
    // The pin is taken from the given copy along with the position, so dragging a project into the
    // pinned group needs just one call.
    EXPECT_TRUE(queued[2].data.contains(QStringLiteral(R"("pinned":true,"position":4)")));
}

// The name in the outdated copy must not replace "Apollo 11". The deleted project is skipped
// without closing the gap, which leaves position 2 for the one after it.
TEST_F(ProjectOperationsTest, ReorderingWritesOnlyTheOrderOnTheStoredRowsAndSkipsDeletedOnes)
{
    const db::Project shown = putProject(QStringLiteral("Apollo"));
    const db::Project gone = putProject(QStringLiteral("Gemini"));
    // Meanwhile on another device: the first renamed, the second deleted.
    store.sync([&](sql::Connection& c) {
        sql::replace<db::ProjectsTable>(c, shown.copyWith({.name = QStringLiteral("Apollo 11")}));
        sql::replace<db::ProjectsTable>(c, gone.copyWith({.deletedAt = seconds(clock.now())}));
    });
    wait(repository.reorderProjects({gone, shown}));

    EXPECT_EQ(project(shown.id).name, QStringLiteral("Apollo 11"));
    EXPECT_EQ(project(shown.id).position, 2);
    EXPECT_TRUE(project(gone.id).deletedAt.has_value());
    EXPECT_EQ(project(gone.id).position, gone.position);
    ASSERT_EQ(queueSummary(), QStringList({"project upsert"}));
    EXPECT_EQ(mutations()[0].entityId, shown.id);
}

// Pinned projects come first, then those with pinned set to false, then those where it is null.
// Within a group positions ascend with null first, so plain-none precedes plain-2. That is why
// legacy comes last despite its position of 1.
TEST_F(ProjectOperationsTest, ProjectsListPinnedFirstThenByPositionWithEmptyValuesLowest)
{
    const auto place = [&](const QString& name, std::optional<bool> pinned, std::optional<qint64> position,
                           const QString& space = QStringLiteral("work")) {
        // The name is passed as the id too, so the expected order can be written with names.
        db::Project p = putProject(name, name);
        store.sync([&](sql::Connection& c) {
            sql::replace<db::ProjectsTable>(
                c, p.copyWith({.pinned = pinned ? std::optional(*pinned) : std::nullopt,
                               .position = position ? std::optional(*position) : std::nullopt,
                               .space = space}));
        });
    };
    place(QStringLiteral("plain-2"), false, 2);
    place(QStringLiteral("plain-none"), false, std::nullopt);
    place(QStringLiteral("pinned-5"), true, 5);
    place(QStringLiteral("legacy"), std::nullopt, 1);
    place(QStringLiteral("pinned-1"), true, 1);
    place(QStringLiteral("other-space"), true, 1, QStringLiteral("personal"));

    EXPECT_EQ(idsOf(first(repository.watchProjects(QStringLiteral("work")))),
              QStringList({"pinned-1", "pinned-5", "plain-none", "plain-2", "legacy"}));
    EXPECT_EQ(first(repository.watchProject(QStringLiteral("legacy")))->name, QStringLiteral("legacy"));
}

} // namespace
