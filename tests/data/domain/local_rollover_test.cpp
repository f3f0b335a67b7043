/*
 * Checks what happens to stored rows when a new day begins. The tests put rows straight into a
 * fresh store, set the fake clock and call the rollover, then read back tasks, projects, archive
 * entries, the stored day and the queue of pending mutations. The rollover carries or drops
 * leftovers, archives done work, resets recurring templates and makes the new day's copies. The
 * queue shows which changes are meant to leave the device: carried tasks, reset templates and
 * resumed projects are queued, while archiving, dropping and day copies stay local. Ids derived
 * from a row's id and a day let a repeated run find the rows it already wrote.
 */
#include "data/domain/local_rollover.h"

#include "data/domain/briefing_data.h"

#include "day_fixture.h"
#include "debug_log.h"

#include <algorithm>

namespace tavrik::domain {
namespace {

using test::DayTest;

// Ids fixed by the tests, and the name-based ids derived from them, computed independently with
// Python's uuid.uuid5 (RFC 4122, SHA-1).
const QString taskId = QStringLiteral("0b9a8f7e-6d5c-4b3a-8e1f-0a1b2c3d4e5f");
const QString templateId = QStringLiteral("6f1c2a3e-8b4d-4c5e-9f70-112233445566");
const QString projectId = QStringLiteral("3c5d7e9f-1a2b-4c3d-8e4f-5a6b7c8d9e0f");
// A plain task's entry is named by "archive" alone, so one task has one entry however often it is
// rolled over. A template's entry also carries the day, because the same template can be done on
// many days.
const QString taskArchiveId = QStringLiteral("ab89ebf6-5c0d-57a0-b2f1-363b13034183"); // (task, "archive")
const QString templateOn30March =
    QStringLiteral("6c096b6c-914e-57f3-b63f-8c4e131cfbde"); // (template, "2026-03-30")
const QString templateArchiveOf28March =
    QStringLiteral("58086e08-1eb8-53da-94fc-dbcdde7219aa"); // (template, "archive-2026-03-28")
const QString projectItemOn30March =
    QStringLiteral("68725585-283e-5317-a587-4b0909f826fa"); // (project, "2026-03-30")
const QString projectItemOn26October =
    QStringLiteral("d22f025a-bb03-5f40-8c9d-9db253559a7a"); // (project, "2026-10-26")

// Holds the last day rolled over as ISO date text. Tests write it to put the store at a chosen
// point relative to the clock.
const QString lastRolloverKey = QStringLiteral("last_rollover_date");

// The base class is built first, so the store, clock and repository exist when the member
// initializers below write their lists. The tests start with no stored rollover day, so a first
// runIfDue is due unless a test sets one.
class LocalRolloverTest : public DayTest {
protected:
    // Friday 27 March 2026, two days before the clocks go forward in Berlin.
    LocalRolloverTest()
        : DayTest(QDateTime(QDate(2026, 3, 27), QTime(9, 0)))
    {
    }

    // True means a rollover ran and was kept. False means either that the day was not due or that
    // the run failed, so a test that expects a failure has to look at the log as well.
    bool runIfDue() { return wait(rollover.runIfDue()); }
    // The next day's start.
    bool nextDay()
    {
        clock.advanceDays(1);
        return runIfDue();
    }
    // The live tasks of a list that were derived from the template, by day.
    std::vector<db::Task> instancesOf(const QString& id)
    {
        // The query does not filter on deleted_at, so dropped and deleted instances are returned
        // too. The tests on past instances and on a copy the user deleted depend on seeing those
        // rows.
        return all<db::TasksTable>(QStringLiteral("WHERE origin_task_id = ? ORDER BY scheduled_date"), {id});
    }
    // The template has no scheduled date and takes its recurrence word as its title. The weekday
    // matters for "weekly"; left out, it is stored as null.
    db::Task putTemplate(const db::TaskList& list, const QString& recurrence,
                         const std::optional<qint64>& weekday = std::nullopt, const QString& id = newUuidV4())
    {
        db::Task row = newTask(list, recurrence, std::nullopt, id);
        row.isRecurring = true;
        row.recurrence = recurrence;
        row.recurWeekday = weekday;
        put<db::TasksTable>(row);
        return row;
    }

    // The main list of the "work" space. Copies of templates and project update items land here,
    // whichever list the template itself is in.
    db::TaskList mainList = putList(QStringLiteral("Today"), true);
    // A second list in the same space that is not main, used to show what the rollover leaves
    // alone and that templates are picked up from outside the main list.
    db::TaskList errands = putList(QStringLiteral("Errands"), false);
    LocalRollover rollover{store.db(), repository};
};

TEST_F(LocalRolloverTest, RunsOncePerDayAndWaitsOutADayStoredAhead)
{
    // No day is stored yet, and that counts as due.
    EXPECT_TRUE(runIfDue());
    EXPECT_EQ(value(lastRolloverKey), QStringLiteral("2026-03-27"));
    EXPECT_FALSE(runIfDue());

    EXPECT_TRUE(nextDay());
    EXPECT_EQ(value(lastRolloverKey), QStringLiteral("2026-03-28"));

    // The clock was put back: nothing runs until the stored day has passed.
    setValue(lastRolloverKey, QStringLiteral("2026-03-30"));
    // The clock stands at 28 March and the stored day is the 30th. The next days are the 29th and
    // the 30th, both refused, and the 31st is the first day later than the stored one.
    EXPECT_FALSE(nextDay());
    EXPECT_FALSE(nextDay());
    EXPECT_TRUE(nextDay());
    EXPECT_EQ(value(lastRolloverKey), QStringLiteral("2026-03-31"));

    // A stored value that does not parse as a day must not block the rollover for good, so it is
    // treated like a missing one.
    setValue(lastRolloverKey, QStringLiteral("not a day"));
    EXPECT_TRUE(runIfDue());
}

TEST_F(LocalRolloverTest, CarriesOpenPlainTasksAndCountsCarryDaysByTheCalendar)
{
    // Open, three days old and never carried: the rollover should move it to today and record its
    // old day as the first carry day.
    const db::Task plain = putTask(mainList, QStringLiteral("Call the bank"), day(2026, 3, 24));
    db::Task reference = newTask(mainList, QStringLiteral("Reference"), day(2026, 3, 26));
    reference.refTaskId = newUuidV4();
    // Already being carried since the 20th although scheduled for the 26th. An existing first day
    // has to survive, or the carry count would start again at each rollover.
    reference.carriedSince = day(2026, 3, 20);
    put<db::TasksTable>(reference);
    const db::Task dueToday = putTask(mainList, QStringLiteral("Due today"), day(2026, 3, 27));

    EXPECT_TRUE(runIfDue());
    EXPECT_EQ(task(plain.id).scheduledDate, day(2026, 3, 27));
    EXPECT_EQ(task(plain.id).carriedSince, day(2026, 3, 24));
    EXPECT_EQ(task(reference.id).scheduledDate, day(2026, 3, 27));
    EXPECT_EQ(task(reference.id).carriedSince, day(2026, 3, 20));
    // The whole row is compared, so a task already due today may not even get a new update time.
    EXPECT_EQ(task(dueToday.id), dueToday);
    ASSERT_EQ(queueSummary(), QStringList({"task upsert", "task upsert"}));
    const auto queued = mutations();
    // The entry is looked up by entity id so that the test does not depend on the order in which
    // the two tasks were queued.
    const auto plainQueued =
        std::ranges::find_if(queued, [&](const db::PendingMutation& m) { return m.entityId == plain.id; });
    ASSERT_NE(plainQueued, queued.end());
    // Dates are queued as plain calendar days without a time. The match also requires the two
    // fields to be next to each other in this order.
    EXPECT_TRUE(plainQueued->data.contains(R"("scheduled_date":"2026-03-27","carried_since":"2026-03-24")"));

    // Across the change to summer time, the first carry day stays and the carry day counts calendar days.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(nextDay());
    EXPECT_EQ(today(), day(2026, 3, 31));
    const db::Task carried = task(plain.id);
    EXPECT_EQ(carried.scheduledDate, day(2026, 3, 31));
    EXPECT_EQ(carried.carriedSince, day(2026, 3, 24));
    // The first day counts as day one: 24 to 31 March is seven days apart, which gives 8. Where
    // the clocks go forward on the 29th only 167 hours pass, so dividing by 24 hours would lose a
    // day.
    EXPECT_EQ(BriefingData::carryDays(carried, today()), 8);
    // This task was first carried on the 28th, which set its first day to the 27th. From there to
    // the 31st is four days, so the count is 5.
    EXPECT_EQ(BriefingData::carryDays(task(dueToday.id), today()), 5);
}

TEST_F(LocalRolloverTest, ArchivesDoneTasksOfPastDaysWithoutQueueing)
{
    // Uses the fixed id so that the id of the archive entry can be compared with the value
    // computed in advance.
    db::Task done = newTask(mainList, QStringLiteral("Send invoice"), daysAgo(1), taskId);
    done.type = QStringLiteral("voice");
    done.done = true;
    done.doneAt = seconds(daysAgo(1).addSecs(3600));
    put<db::TasksTable>(done);
    // No done time is set here, so the entry's day can only come from the scheduled date, 25
    // March.
    db::Task doneReference = newTask(mainList, QStringLiteral("Review draft"), daysAgo(2));
    doneReference.done = true;
    doneReference.refProjectTaskId = newUuidV4();
    doneReference.refProjectId = projectId;
    put<db::TasksTable>(doneReference);

    EXPECT_TRUE(runIfDue());
    const QDateTime now = seconds(clock.now());
    const db::Task archived = task(taskId);
    EXPECT_EQ(archived.deletedAt, now);
    // Archiving sets the deletion time but leaves the update time alone, so the row does not look
    // like a fresh edit.
    EXPECT_EQ(archived.updatedAt, done.updatedAt);
    EXPECT_EQ(stored<db::ArchiveEntriesTable>(taskArchiveId),
              (db::ArchiveEntry{.id = taskArchiveId,
                                .createdAt = now,
                                .updatedAt = now,
                                .date = day(2026, 3, 26),
                                .title = QStringLiteral("Send invoice"),
                                .taskType = QStringLiteral("voice"),
                                .listName = QStringLiteral("Today"),
                                .sourceTaskId = taskId,
                                .space = QStringLiteral("work")}));
    const auto referenceEntry =
        all<db::ArchiveEntriesTable>(QStringLiteral("WHERE source_task_id = ?"), {doneReference.id});
    ASSERT_EQ(referenceEntry.size(), 1u);
    // The task has no project of its own. The entry takes the project from the task's project
    // reference.
    EXPECT_EQ(referenceEntry[0].projectId, projectId);
    EXPECT_EQ(referenceEntry[0].date, day(2026, 3, 25));
    EXPECT_TRUE(mutations().empty());

    // Restored, renamed and rolled over again: the same entry is written over.
    wait(repository.restoreTask(archived));
    // The restored task is still done and still dated in the past, so the next rollover archives
    // it again.
    wait(repository.updateTask(task(taskId).copyWith({.title = QStringLiteral("Send the invoice")})));
    EXPECT_TRUE(nextDay());
    const auto entries = all<db::ArchiveEntriesTable>(QStringLiteral("WHERE source_task_id = ?"), {taskId});
    // The entry's id depends on the task alone, so the second archiving overwrites the first entry
    // with the new title and update time instead of adding a row.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, taskArchiveId);
    EXPECT_EQ(entries[0].title, QStringLiteral("Send the invoice"));
    EXPECT_EQ(entries[0].updatedAt, seconds(clock.now()));
    EXPECT_TRUE(task(taskId).deletedAt.has_value());
}

// Open tasks that came from a calendar, a project or a template are deleted rather than carried.
// Undated tasks in the main list and overdue ones in other lists stay as they are.
TEST_F(LocalRolloverTest, DropsOtherLeftoversLocallyAndLeavesOtherListsAlone)
{
    db::Task fromCalendar = newTask(mainList, QStringLiteral("Standup"), daysAgo(1));
    fromCalendar.source = QStringLiteral("calendar");
    put<db::TasksTable>(fromCalendar);
    db::Task projectItem = newTask(mainList, QStringLiteral("Update — Garden"), daysAgo(1));
    projectItem.projectId = projectId;
    put<db::TasksTable>(projectItem);
    db::Task instance = newTask(mainList, QStringLiteral("Stretch"), daysAgo(1));
    instance.originTaskId = templateId;
    put<db::TasksTable>(instance);
    const db::Task undated = putTask(mainList, QStringLiteral("Someday"), std::nullopt);
    const db::Task elsewhere = putTask(errands, QStringLiteral("Buy stamps"), daysAgo(3));

    EXPECT_TRUE(runIfDue());
    const QDateTime now = seconds(clock.now());
    for (const db::Task& dropped : {fromCalendar, projectItem, instance}) {
        SCOPED_TRACE(dropped.title.toStdString());
        EXPECT_EQ(task(dropped.id).deletedAt, now);
        // The old date shows that the row was dropped where it stood and not moved to today first.
        EXPECT_EQ(task(dropped.id).scheduledDate, daysAgo(1));
    }
    EXPECT_EQ(task(undated.id), undated);
    EXPECT_EQ(task(elsewhere.id), elsewhere);
    // None of the dropped tasks was done, so there is nothing to archive.
    EXPECT_TRUE(all<db::ArchiveEntriesTable>().empty());
    EXPECT_TRUE(mutations().empty());
}

TEST_F(LocalRolloverTest, TemplatesGetAnInstanceOnTheDaysTheyRecurOn)
{
    // Saturday is a work day here; the schedule itself is off, which does not matter.
    setValue(QStringLiteral("work_schedule"), QStringLiteral("0|9:0|1,2,3,4,5,6|18:0|0|0"));
    // Gets values unlike the defaults in many fields, so that the full comparison further down
    // shows which ones a copy takes over.
    db::Task daily = newTask(errands, QStringLiteral("Stretch"), std::nullopt, templateId);
    daily.isRecurring = true;
    daily.recurrence = QStringLiteral("daily");
    daily.position = 42;
    daily.color = QStringLiteral("#1fa06b");
    daily.tagIds = QStringLiteral(R"(["t1"])");
    daily.priority = 2;
    daily.type = QStringLiteral("voice");
    daily.transcript = QStringLiteral("spoken");
    daily.reminderTime = QStringLiteral("7:30");
    put<db::TasksTable>(daily);
    const db::Task weekdays = putTemplate(errands, QStringLiteral("weekdays"));
    // Weekdays count from Monday as 1, as in Qt, so 3 is Wednesday and matches 1 April below.
    const db::Task wednesdays = putTemplate(mainList, QStringLiteral("weekly"), 3);
    // A weekly template without a weekday, one with a weekday outside 1 to 7, and the "monthly"
    // one get no instance on the days tried here, and they do not make the run fail.
    const db::Task noWeekday = putTemplate(errands, QStringLiteral("weekly"));
    const db::Task badWeekday = putTemplate(errands, QStringLiteral("weekly"), 9);
    const db::Task monthly = putTemplate(errands, QStringLiteral("monthly"));

    struct Expected {
        QDate date;
        std::vector<QString> recurring;
    };
    // 31 March is skipped on purpose: the run on 1 April follows the one on 30 March directly, as
    // when the app was not started for a day.
    const std::vector<Expected> week{
        {QDate(2026, 3, 28), {templateId, weekdays.id}},                // Saturday
        {QDate(2026, 3, 29), {templateId}},                             // Sunday, the clocks go forward
        {QDate(2026, 3, 30), {templateId, weekdays.id}},                // Monday
        {QDate(2026, 4, 1), {templateId, weekdays.id, wednesdays.id}}}; // Wednesday
    for (const Expected& expected : week) {
        clock.set(QDateTime(expected.date, QTime(8, 0)));
        SCOPED_TRACE(expected.date.toString(Qt::ISODate).toStdString());
        EXPECT_TRUE(runIfDue());
        for (const db::Task& recurring : {daily, weekdays, wednesdays, noWeekday, badWeekday, monthly}) {
            const bool recurs = std::ranges::count(expected.recurring, recurring.id) > 0;
            const auto instances = instancesOf(recurring.id);
            // Looks only for an instance dated today, because instances of earlier days are still
            // returned as deleted rows.
            const bool hasOne =
                std::ranges::any_of(instances, [&](const db::Task& t) { return t.scheduledDate == today(); });
            EXPECT_EQ(hasOne, recurs) << recurring.recurrence.toStdString();
        }
    }
    // Neither making the copies nor dropping the old ones is queued.
    EXPECT_TRUE(mutations().empty());

    const auto dailyInstances = instancesOf(templateId);
    const auto monday = std::ranges::find_if(
        dailyInstances, [](const db::Task& t) { return t.scheduledDate == day(2026, 3, 30); });
    ASSERT_NE(monday, dailyInstances.end());
    const QDateTime mondayStart = seconds(QDateTime(QDate(2026, 3, 30), QTime(8, 0)));
    // The copy sits in the main list although its template is in the errands list. It takes over
    // title, type, position, color, tags and priority, but not the transcript, and is not
    // recurring itself, so it cannot produce copies. It was dropped on 1 April because no rollover
    // ran on the 31st.
    EXPECT_EQ(*monday, (db::Task{.id = templateOn30March,
                                 .createdAt = mondayStart,
                                 .updatedAt = mondayStart,
                                 .deletedAt = seconds(QDateTime(QDate(2026, 4, 1), QTime(8, 0))),
                                 .listId = mainList.id,
                                 .title = QStringLiteral("Stretch"),
                                 .type = QStringLiteral("voice"),
                                 .transcript = QString(),
                                 .done = false,
                                 .scheduledDate = day(2026, 3, 30),
                                 .isRecurring = false,
                                 .recurrence = QStringLiteral("none"),
                                 .originTaskId = templateId,
                                 .position = 42,
                                 .color = QStringLiteral("#1fa06b"),
                                 .tagIds = QStringLiteral(R"(["t1"])"),
                                 .priority = 2}))
        << "the open instance of a past day is dropped at the next rollover";
    // Making instances must not change the template, not even its update time.
    EXPECT_EQ(task(templateId), daily);
}

TEST_F(LocalRolloverTest, DoneTemplateOfAPastDayIsArchivedResetAndRenewed)
{
    clock.set(QDateTime(QDate(2026, 3, 30), QTime(9, 0)));
    // The 29th counts as done and the clock stands on the 30th, so this is an ordinary next-day
    // run. The template was done two days back, on the 28th.
    setValue(lastRolloverKey, QStringLiteral("2026-03-29"));
    db::Task daily = newTask(errands, QStringLiteral("Water plants"), day(2026, 3, 28), templateId);
    daily.isRecurring = true;
    daily.recurrence = QStringLiteral("daily");
    daily.done = true;
    daily.doneAt = seconds(QDateTime(QDate(2026, 3, 28), QTime(19, 0)));
    put<db::TasksTable>(daily);

    EXPECT_TRUE(runIfDue());
    const auto entry = stored<db::ArchiveEntriesTable>(templateArchiveOf28March);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->date, day(2026, 3, 28));
    EXPECT_EQ(entry->sourceTaskId, templateId);
    EXPECT_EQ(entry->projectId, std::nullopt);
    // The entry names the main list, where the day's work is shown, and not the errands list that
    // holds the template.
    EXPECT_EQ(entry->listName, QStringLiteral("Today"));
    const db::Task reset = task(templateId);
    EXPECT_FALSE(reset.done);
    EXPECT_EQ(reset.doneAt, std::nullopt);
    EXPECT_EQ(reset.scheduledDate, std::nullopt);
    EXPECT_EQ(reset.deletedAt, std::nullopt);
    // The reset is the one queued change; the archive entry and the new copy stay local.
    ASSERT_EQ(queueSummary(), QStringList({"task upsert"}));
    EXPECT_TRUE(mutations()[0].data.contains(R"("done":false,"done_at":null,"scheduled_date":null)"));
    const auto instance = stored<db::TasksTable>(templateOn30March);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->scheduledDate, today());

    // Today's instance deleted by the user: a second start that day makes no new one.
    wait(repository.deleteTask(*instance));
    // Setting the stored day back makes a second run on the same day due again.
    setValue(lastRolloverKey, QStringLiteral("2026-03-29"));
    EXPECT_TRUE(runIfDue());
    const auto instances = instancesOf(templateId);
    // The deleted copy still occupies the id derived from template and day. The rollover leaves it
    // deleted, so it neither comes back nor gets a twin.
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_TRUE(instances[0].deletedAt.has_value());
}

TEST_F(LocalRolloverTest, ResumesPausedProjectsAndRenewsTheirUpdateItems)
{
    clock.set(QDateTime(QDate(2026, 3, 29), QTime(9, 0)));
    const db::Project garden =
        putProject(QStringLiteral("Garden"), QStringLiteral("ongoing"), QStringLiteral("work"), projectId);
    const db::Project resumed = putProject(QStringLiteral("Resumed"), QStringLiteral("paused"),
                                           QStringLiteral("work"), newUuidV4(), day(2026, 3, 30));
    const db::Project later = putProject(QStringLiteral("Later"), QStringLiteral("paused"),
                                         QStringLiteral("work"), newUuidV4(), day(2026, 3, 31));
    // Paused without an end date, so no day can resume it.
    const db::Project open = putProject(QStringLiteral("Open-ended"), QStringLiteral("paused"));
    const db::Project personal =
        putProject(QStringLiteral("Home"), QStringLiteral("ongoing"), QStringLiteral("personal"));
    EXPECT_TRUE(runIfDue());
    const auto itemsOn29 = all<db::TasksTable>(QStringLiteral("WHERE project_id IS NOT NULL"));
    // Only the ongoing project in a space with a main list gets an item; the paused ones do not.
    ASSERT_EQ(itemsOn29.size(), 1u);
    EXPECT_EQ(itemsOn29[0].projectId, garden.id);

    // Moves to the 30th, the day on which one pause ends. The project resumes on that day itself
    // and gets its item in the same run, so resuming has to come before the items are made.
    EXPECT_TRUE(nextDay());
    EXPECT_EQ(task(itemsOn29[0].id).deletedAt, seconds(clock.now()));
    const db::Task item = task(projectItemOn30March);
    EXPECT_EQ(item.title, QStringLiteral("Update — Garden"));
    EXPECT_EQ(item.listId, mainList.id);
    EXPECT_EQ(item.scheduledDate, day(2026, 3, 30));
    EXPECT_EQ(item.position, 0);
    EXPECT_EQ(item.color, garden.color);
    EXPECT_EQ(item.deletedAt, std::nullopt);

    const db::Project nowOngoing = *stored<db::ProjectsTable>(resumed.id);
    EXPECT_EQ(nowOngoing.status, QStringLiteral("ongoing"));
    EXPECT_EQ(nowOngoing.pausedUntil, std::nullopt);
    const auto resumedItems =
        all<db::TasksTable>(QStringLiteral("WHERE project_id = ? AND deleted_at IS NULL"), {resumed.id});
    ASSERT_EQ(resumedItems.size(), 1u);
    // The item's id is derived from the project's id and the day, as in the constant for the
    // garden project.
    EXPECT_EQ(resumedItems[0].id, uuidV5(resumed.id, QStringLiteral("2026-03-30")));
    for (const db::Project& paused : {later, open}) {
        EXPECT_EQ(stored<db::ProjectsTable>(paused.id)->status, QStringLiteral("paused"));
        EXPECT_TRUE(all<db::TasksTable>(QStringLiteral("WHERE project_id = ?"), {paused.id}).empty());
    }
    // A space without a main list gets no item.
    EXPECT_TRUE(all<db::TasksTable>(QStringLiteral("WHERE project_id = ?"), {personal.id}).empty());
    // Resuming a project is queued, while dropping and making update items is not.
    ASSERT_EQ(queueSummary(), QStringList({"project upsert"}));
    EXPECT_EQ(mutations()[0].entityId, resumed.id);
}

TEST_F(LocalRolloverTest, AProjectPausedUntilTodayGetsItsItemRevived)
{
    clock.set(QDateTime(QDate(2026, 10, 26), QTime(9, 0)));
    setValue(lastRolloverKey, QStringLiteral("2026-10-25"));
    const db::Project garden = putProject(QStringLiteral("Garden"), QStringLiteral("not_started"),
                                          QStringLiteral("work"), projectId);
    // Switching the project to ongoing already makes today's item, under the same id the rollover
    // would derive.
    wait(repository.updateProject(garden.copyWith({.status = QStringLiteral("ongoing")})));
    const db::Task created = task(projectItemOn26October);
    // Pausing until today deletes that item, yet the project is due to resume in today's rollover.
    wait(repository.pauseProjectUntil(*stored<db::ProjectsTable>(projectId), clock.now()));
    EXPECT_TRUE(task(projectItemOn26October).deletedAt.has_value());

    EXPECT_TRUE(runIfDue());
    EXPECT_EQ(stored<db::ProjectsTable>(projectId)->status, QStringLiteral("ongoing"));
    // The same row comes back with its deletion time cleared. Inserting a new one would collide
    // with the id that is already taken. The clock has not moved, so the whole row can be
    // compared.
    EXPECT_EQ(task(projectItemOn26October), created);
    EXPECT_EQ(all<db::TasksTable>(QStringLiteral("WHERE project_id = ?"), {projectId}).size(), 1u);
}

TEST_F(LocalRolloverTest, WhatIsSharedToViewOnlyIsLeftToItsOwnerAndTheDayStillTurns)
{
    clock.set(QDateTime(QDate(2026, 3, 30), QTime(9, 0)));
    setValue(lastRolloverKey, QStringLiteral("2026-03-29"));
    db::Task daily = newTask(errands, QStringLiteral("Water plants"), day(2026, 3, 28), templateId);
    daily.isRecurring = true;
    daily.recurrence = QStringLiteral("daily");
    daily.done = true;
    put<db::TasksTable>(daily);
    const db::Project theirs = putProject(QStringLiteral("Theirs"), QStringLiteral("paused"),
                                          QStringLiteral("work"), projectId, day(2026, 3, 29));
    // The roles are written with plain SQL, so setting them up queues nothing that would disturb
    // the queue check below.
    store.sync([&](sql::Connection& c) {
        c.execute(QStringLiteral("UPDATE task_lists SET shared_role = 'viewer' WHERE id = ?"), {errands.id});
        c.execute(QStringLiteral("UPDATE projects SET shared_role = 'viewer' WHERE id = ?"), {theirs.id});
    });

    EXPECT_TRUE(runIfDue());
    // Still done and still dated the 28th: a template in a view-only list is not reset.
    EXPECT_EQ(task(templateId), daily);
    // The pause ended on the 29th, but resuming would change a project the user may only view.
    EXPECT_EQ(stored<db::ProjectsTable>(theirs.id)->status, QStringLiteral("paused"));
    EXPECT_TRUE(queueSummary().isEmpty());
    EXPECT_TRUE(stored<db::TasksTable>(templateOn30March))
        << "the user's own Today still gets the day's copy";
}

TEST_F(LocalRolloverTest, ASecondRunOverTheSameDayChangesNothing)
{
    db::Task done = putTask(mainList, QStringLiteral("Done"), daysAgo(1));
    done.done = true;
    // Replaces the row stored by putTask, which always starts out open.
    putOver<db::TasksTable>(done);
    putTask(mainList, QStringLiteral("Open"), daysAgo(2));
    db::Task daily = putTemplate(errands, QStringLiteral("daily"));
    // A past date on a template makes the first run reset it, so the second run also has to
    // recognise a finished reset.
    daily.scheduledDate = daysAgo(1);
    putOver<db::TasksTable>(daily);
    putProject(QStringLiteral("Garden"));

    // Calls run directly, because runIfDue would refuse the second time and the comparison would
    // prove nothing.
    wait(rollover.run(clock.now()));
    const auto tasks = all<db::TasksTable>(QStringLiteral("ORDER BY id"));
    const auto entries = all<db::ArchiveEntriesTable>(QStringLiteral("ORDER BY id"));
    const auto queued = mutations();
    // An hour later on the same day, any row written again with the current time would differ from
    // the first result.
    clock.advanceSecs(3600);
    wait(rollover.run(clock.now()));
    EXPECT_EQ(all<db::TasksTable>(QStringLiteral("ORDER BY id")), tasks);
    EXPECT_EQ(all<db::ArchiveEntriesTable>(QStringLiteral("ORDER BY id")), entries);
    EXPECT_EQ(mutations(), queued);
}

// One refused write has to undo the whole rollover, in both spaces, including the stored day.
// Otherwise the next start would take a half-finished day for a complete one.
TEST_F(LocalRolloverTest, AFailureLeavesNothingBehindAndTheNextStartRunsAgain)
{
    const db::TaskList personalToday = putList(QStringLiteral("Heute"), true, QStringLiteral("personal"));
    const db::Task workTask = putTask(mainList, QStringLiteral("Work"), daysAgo(2));
    const db::Task homeTask = putTask(personalToday, QStringLiteral("Home"), daysAgo(2));
    db::Task done = putTask(mainList, QStringLiteral("Done"), daysAgo(1));
    done.done = true;
    putOver<db::TasksTable>(done);
    const db::Project paused = putProject(QStringLiteral("Paused"), QStringLiteral("paused"),
                                          QStringLiteral("work"), newUuidV4(), today());
    // Its reset cannot be queued: the store refuses it.
    db::Task broken = putTemplate(errands, QStringLiteral("daily"));
    broken.scheduledDate = daysAgo(1);
    putOver<db::TasksTable>(broken);
    // Only the mutation for this one template is refused, so the other changes could succeed and
    // would remain if they were not rolled back with it.
    store.sync([&](sql::Connection& c) {
        // A trigger takes no bound values; the id is a UUID.
        c.execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON pending_mutations WHEN NEW.entity_id = "
                           "'%1' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                .arg(broken.id));
    });

    // Created before the run so that it captures the message logged there.
    test::DebugLog log;
    EXPECT_FALSE(runIfDue());
    ASSERT_EQ(log.linesStartingWith(QStringLiteral("rollover failed: ")).size(), 1);
    EXPECT_TRUE(
        log.linesStartingWith(QStringLiteral("rollover failed: "))[0].contains(QStringLiteral("refused")));
    // run passes the error on to its caller; runIfDue turns it into a log line and false.
    EXPECT_THROW(wait(rollover.run(clock.now())), sql::Error);

    EXPECT_EQ(task(workTask.id), workTask);
    EXPECT_EQ(task(homeTask.id), homeTask);
    EXPECT_EQ(task(done.id), done);
    EXPECT_EQ(task(broken.id), broken);
    EXPECT_EQ(stored<db::ProjectsTable>(paused.id), paused);
    EXPECT_TRUE(all<db::ArchiveEntriesTable>().empty());
    // The four tasks put in above: no copy of the daily template was left behind.
    EXPECT_EQ(all<db::TasksTable>().size(), 4u);
    EXPECT_TRUE(mutations().empty());
    // The day must stay unrecorded, because that is what makes the next start try again.
    EXPECT_EQ(value(lastRolloverKey), std::nullopt);

    store.sync([](sql::Connection& c) { c.execute("DROP TRIGGER refuse"); });
    EXPECT_TRUE(runIfDue());
    EXPECT_EQ(task(workTask.id).scheduledDate, today());
    // The personal space has its own main list, so its task is carried in the same run as the one
    // in the work space.
    EXPECT_EQ(task(homeTask.id).scheduledDate, today());
    EXPECT_TRUE(task(done.id).deletedAt.has_value());
    EXPECT_EQ(stored<db::ProjectsTable>(paused.id)->status, QStringLiteral("ongoing"));
    EXPECT_EQ(value(lastRolloverKey), QStringLiteral("2026-03-27"));
}

} // namespace
} // namespace tavrik::domain
