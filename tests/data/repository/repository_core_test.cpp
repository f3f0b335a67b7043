/*
 * Checks the rules that the repository's operations share: numbering, date and id formats, the
 * active space, main list lookup, the queries behind reminders, and the touching of lists and
 * projects. The pure functions are tested on plain values, the rest against a store with a clock
 * that the tests advance. Rows in states that would take several operations to reach are written
 * straight into the store, which bypasses the queue. The later tests build on this by counting
 * exactly what a touch or a change leaves in the queue.
 */
#include "repository_fixture.h"

#include "data/domain/reminder_ids.h"
#include "data/domain/reminders.h"
#include "data/sync/kept_changes.h"
#include "fake_notification_service.h"

#include <QSignalSpy>
#include <QTimeZone>

using namespace tavrik;
using repo::RepositoryContext;

namespace {

using CoreTest = test::RepositoryTest;

// The counter is kept as text under "ord" and raised before it is returned, so the stored value is
// the last number given out. A missing entry and one that is not a number both restart it at 101
// without an error.
TEST_F(CoreTest, NextOrdStartsAt101AndSurvivesAnUnreadableEntry)
{
    EXPECT_EQ(store.sync([](sql::Connection& c) { return RepositoryContext::nextOrd(c); }), 101);
    EXPECT_EQ(value("ord"), "101");
    EXPECT_EQ(store.sync([](sql::Connection& c) { return RepositoryContext::nextOrd(c); }), 102);

    setValue("ord", "twelve");
    EXPECT_EQ(store.sync([](sql::Connection& c) { return RepositoryContext::nextOrd(c); }), 101);
}

// The position is the larger of the raised counter and one more than the highest position among
// the list's live tasks.
TEST_F(CoreTest, NextTaskPositionGoesPastTheCounterAndEveryLiveTask)
{
    const db::TaskList list = putList("Errands");
    const auto position = [&] {
        return store.sync(
            [&](sql::Connection& c) { return repository.context()->nextTaskPosition(c, list.id); });
    };

    // With no tasks yet the counter alone decides: 250 becomes 251.
    setValue("ord", "250");
    EXPECT_EQ(position(), 251);
    EXPECT_EQ(value("ord"), "251");

    const db::Task live = wait(repository.createTask(list.id, "live"));
    const db::Task gone = wait(repository.createTask(list.id, "gone"));
    // Positions are set by SQL because createTask picks its own. Any value in deleted_at marks the
    // row as deleted, so the 900 must not count.
    store.sync([&](sql::Connection& c) {
        c.execute("UPDATE tasks SET position = 500 WHERE id = ?", {live.id});
        c.execute("UPDATE tasks SET position = 900, deleted_at = 1 WHERE id = ?", {gone.id});
    });
    setValue("ord", "120");
    // The counter gives 121 and the live task 500 + 1, so 501 wins. The counter still stores its
    // own 121 and does not jump to the position returned.
    EXPECT_EQ(position(), 501);
    EXPECT_EQ(value("ord"), "121");
}

TEST(ItemColor, TakesThePaletteColourOfTheNumberModSix)
{
    // 101 mod 6 is 5, 102 gives 0, 103 gives 1 and 105 gives 3. 102 and 0 share a remainder and so
    // a colour.
    const std::vector<std::pair<qint64, QString>> cases{
        {101, "#e9683f"}, {102, "#3563e9"}, {103, "#7c5cf0"}, {105, "#e39a17"}, {0, "#3563e9"}};
    for (const auto& [n, colour] : cases)
        EXPECT_EQ(repo::itemColor(n), colour) << n;
}

TEST(Dates, DateOnlyIsLocalMidnightAndIsoDatePadsEveryField)
{
    const QDateTime evening(QDate(2024, 3, 5), QTime(17, 45));
    EXPECT_EQ(repo::dateOnly(evening), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(repo::isoDate(repo::dateOnly(evening)), "2024-03-05");
    // The year is padded to four digits, which keeps ISO dates in calendar order when they are
    // compared as text.
    EXPECT_EQ(repo::isoDate(QDate(999, 1, 9)), "0999-01-09");
    // The day of a clock change still starts at its own midnight.
    EXPECT_EQ(repo::dateOnly(QDateTime(QDate(2024, 3, 31), QTime(23, 0))).date(), QDate(2024, 3, 31));
}

TEST(Dates, InstantsTravelInUtcWithMilliseconds)
{
    // The offset of 7200 seconds is two hours, so 01:02:03.045 on 1 July becomes 23:02:03.045 on
    // 30 June. Milliseconds take three digits even when they are zero, and a missing instant or
    // date becomes JSON null.
    const QDateTime plusTwo(QDate(2024, 7, 1), QTime(1, 2, 3, 45), QTimeZone(7200));
    EXPECT_EQ(repo::encodeInstant(plusTwo), "2024-06-30T23:02:03.045Z");
    EXPECT_EQ(repo::encodeInstant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc())),
              "2026-01-02T03:04:05.000Z");
    EXPECT_TRUE(repo::encodeInstant(std::nullopt).is_null());
    EXPECT_TRUE(repo::encodeDate(std::nullopt).is_null());
}

// The source row's id is the namespace and the second argument the name, so the same row and name
// give the same id wherever they are computed. Changing the text of a name, such as the date
// format, would change the ids.
TEST(DerivedIds, AreNameBasedOnTheSourceRowsId)
{
    // Expected values computed with Python's uuid.uuid5.
    const QString source = "6f1c2d4e-8a9b-4c3d-9e7f-0a1b2c3d4e5f";
    EXPECT_EQ(uuidV5(source, repo::isoDate(QDate(2026, 3, 2))), "6d49c983-7a24-50cd-9b45-c9be8ed0f297");
    EXPECT_EQ(uuidV5(source, "archive"), "705614a6-9059-5253-830a-78c5abd036ef");
    EXPECT_EQ(uuidV5(source, "archive-2026-03-01"), "e6d998db-11f2-5aa1-9131-22268642d562");
}

// Blank entries and entries that are not text, like the 3, are dropped one by one. Input that is
// no JSON array at all, or is missing, gives an empty list and no error.
TEST(ProjectStatusList, KeepsTrimmedNonEmptyTextsInOrder)
{
    const std::vector<std::pair<std::optional<QString>, QStringList>> cases{
        {R"([" Todo ", "", 3, "Done"])", {"Todo", "Done"}},
        {"{}", {}},
        {"null", {}},
        {"not json", {}},
        {"   ", {}},
        {std::nullopt, {}},
    };
    for (const auto& [text, states] : cases)
        EXPECT_EQ(repo::projectStatusList(text), states) << text.value_or("(none)").toStdString();
}

TEST_F(CoreTest, ActiveSpaceDefaultsToWorkWithoutStoringIt)
{
    EXPECT_EQ(wait(repository.activeSpace()), "work");
    // Reading the default must not write it, so a space that was never chosen stays
    // distinguishable from a chosen "work".
    EXPECT_FALSE(value("active_space"));
}

TEST_F(CoreTest, SetActiveSpaceIsSeenAtOnceAndStored)
{
    wait(repository.setActiveSpace("personal"));
    EXPECT_EQ(value("active_space"), "personal");
    // The cache answers, not the store.
    setValue("active_space", "work");
    EXPECT_EQ(wait(repository.activeSpace()), "personal");

    // A second repository on the same database has its own cache, so it reads the stored "work"
    // while the first still answers "personal".
    repo::Repository other(store.db(), clock);
    EXPECT_EQ(wait(other.activeSpace()), "work");
}

TEST_F(CoreTest, MainListForPicksTheLiveMainListOfThatSpace)
{
    const db::TaskList work = putList("Today", true, "work");
    // A main list of another space is no substitute: the result is empty.
    EXPECT_FALSE(wait(repository.mainListFor("personal")));
    EXPECT_EQ(wait(repository.mainListFor("work")), work);
    EXPECT_EQ(wait(repository.mainList()), work);

    const db::TaskList personal = putList("Today", true, "personal");
    // Once deleted, the list no longer counts as main for its space, and mainLists leaves it out
    // too.
    store.sync([&](sql::Connection& c) {
        c.execute("UPDATE task_lists SET deleted_at = 1 WHERE id = ?", {work.id});
    });
    EXPECT_FALSE(wait(repository.mainListFor("work")));
    EXPECT_EQ(wait(repository.mainLists()), std::vector<db::TaskList>{personal});
}

TEST_F(CoreTest, WatchMainListFollowsTheListTable)
{
    auto live = repository.watchMainList("work");
    QSignalSpy spy(live.get(), &sql::LiveQueryBase::changed);
    // Waiting for the first result before adding the list ties the second signal to that insert.
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 1; }));
    // There are two levels of optional: the outer one says that the query has delivered a result,
    // the inner one whether a main list was found.
    EXPECT_FALSE(live->value()->has_value());

    const db::TaskList main = putList("Today", true);
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 2; }));
    EXPECT_EQ(**live->value(), main);
}

TEST_F(CoreTest, GetTaskReadsDeletedRowsAndAllTasksOnlyLiveOnes)
{
    const db::TaskList list = putList("Errands");
    const db::Task kept = wait(repository.createTask(list.id, "kept"));
    const db::Task gone = wait(repository.createTask(list.id, "gone"));
    wait(repository.deleteTask(gone));

    // getTask returns the deleted row with its stamp, so callers have to check deletedAt
    // themselves; an unknown id gives an empty result.
    EXPECT_TRUE(wait(repository.getTask(gone.id))->deletedAt);
    EXPECT_FALSE(wait(repository.getTask("missing")));
    const auto all = wait(repository.allTasks());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, kept.id);
}

// Arming reminders reads a few columns of the tasks that can arm one, not every task whole.
TEST_F(CoreTest, ReminderTasksAreTheOpenTasksAndRepeatingTemplatesWithAReminderWithWhatArmingReads)
{
    const db::TaskList list = putList("Errands");
    const QDateTime at = seconds(clock.now().addSecs(3600));
    db::Task open = wait(repository.createTask(list.id, "open"));
    open.reminderAt = at;
    db::Task finished = wait(repository.createTask(list.id, "finished"));
    finished.done = true;
    finished.reminderAt = at;
    // A done template still arms, because done on a repeating task does not end the series. The
    // copy below has the same fields but an originTaskId, which makes it an ordinary finished
    // task.
    db::Task finishedTemplate = wait(repository.createTask(list.id, "template"));
    finishedTemplate.done = true;
    finishedTemplate.isRecurring = true;
    finishedTemplate.recurrence = "weekly";
    finishedTemplate.recurWeekday = 3;
    finishedTemplate.reminderTime = "7:30";
    db::Task finishedCopy = finishedTemplate;
    finishedCopy.id = "copy";
    finishedCopy.originTaskId = finishedTemplate.id;
    db::Task gone = wait(repository.createTask(list.id, "gone"));
    gone.deletedAt = at;
    gone.reminderAt = at;
    // Open, but nothing to arm: no instant, no time of day, or an empty one.
    const db::Task plain = wait(repository.createTask(list.id, "plain"));
    // Both variants repeat like the template that arms and differ from it just in the time of day,
    // so that alone rules them out.
    db::Task timelessTemplate = finishedTemplate;
    timelessTemplate.id = "timeless";
    timelessTemplate.reminderTime.reset();
    db::Task blankTemplate = finishedTemplate;
    blankTemplate.id = "blank";
    blankTemplate.reminderTime = "";
    store.sync([&](sql::Connection& c) {
        for (const db::Task& t :
             {open, finished, finishedTemplate, finishedCopy, gone, plain, timelessTemplate, blankTemplate})
            sql::insertOrReplace<db::TasksTable>(c, t);
    });

    std::vector<db::Task> read = wait(repository.reminderTasks());
    // Sorting makes the comparison independent of the order in which the query returns its rows.
    std::sort(read.begin(), read.end(),
              [](const db::Task& a, const db::Task& b) { return a.title < b.title; });
    // Fields left out here keep their defaults, so the equality below also fails if the query
    // starts to fill further columns, such as the list id.
    const auto armedFrom = [](const db::Task& t) {
        return db::Task{.id = t.id,
                        .title = t.title,
                        .done = t.done,
                        .isRecurring = t.isRecurring,
                        .recurrence = t.recurrence,
                        .originTaskId = t.originTaskId,
                        .recurWeekday = t.recurWeekday,
                        .reminderAt = t.reminderAt,
                        .reminderTime = t.reminderTime};
    };
    EXPECT_EQ(read, (std::vector<db::Task>{armedFrom(open), armedFrom(finishedTemplate)}));
}

TEST_F(CoreTest, OpenTaskIdsAmongNamesTheLiveTasksNotDoneOrRepeatingTemplates)
{
    const db::TaskList list = putList("Errands");
    const db::Task open = wait(repository.createTask(list.id, "open"));
    db::Task finished = wait(repository.createTask(list.id, "finished"));
    finished.done = true;
    // Counts as open in spite of done, since it repeats and has no originTaskId; the copy made
    // from it has one and is left out.
    db::Task finishedTemplate = wait(repository.createTask(list.id, "template"));
    finishedTemplate.done = true;
    finishedTemplate.isRecurring = true;
    db::Task finishedCopy = finishedTemplate;
    finishedCopy.id = "copy";
    finishedCopy.originTaskId = finishedTemplate.id;
    db::Task gone = wait(repository.createTask(list.id, "gone"));
    gone.deletedAt = seconds(clock.now());
    store.sync([&](sql::Connection& c) {
        for (const db::Task& t : {finished, finishedTemplate, finishedCopy, gone})
            sql::insertOrReplace<db::TasksTable>(c, t);
    });

    // An id without a row is left out silently, just like those of finished and deleted tasks, and
    // an empty set of ids gives an empty set back.
    EXPECT_EQ(wait(repository.openTaskIdsAmong(
                  {open.id, finished.id, finishedTemplate.id, finishedCopy.id, gone.id, "missing"})),
              (QSet<QString>{open.id, finishedTemplate.id}));
    EXPECT_TRUE(wait(repository.openTaskIdsAmong({})).isEmpty());
}

// Arming at start reads the few tasks with a reminder, and asks only about the tasks of snoozed copies.
TEST_F(CoreTest, ATaskWithAReminderAmongManyWithoutArmsAndSnoozedCopiesFollowTheirTasks)
{
    const db::TaskList list = putList("Errands");
    std::vector<db::Task> many;
    for (int i = 0; i < 500; ++i)
        many.push_back(wait(repository.createTask(list.id, QStringLiteral("plain %1").arg(i))));
    db::Task reminded = wait(repository.createTask(list.id, "reminded"));
    reminded.reminderAt = seconds(clock.now().addSecs(3600));
    db::Task finished = many[1];
    finished.done = true;
    db::Task gone = many[2];
    gone.deletedAt = seconds(clock.now());
    store.sync([&](sql::Connection& c) {
        for (const db::Task& t : {reminded, finished, gone})
            sql::insertOrReplace<db::TasksTable>(c, t);
    });
    test::FakeNotificationService service{clock};
    domain::Reminders reminders{service, {}, clock};
    // Places a snoozed copy directly in the fake service, as if it were pending from an earlier
    // run. Its id is derived from the task's reminder id, and the payload carries the task's id.
    const auto snoozedCopyOf = [&](const QString& taskId) {
        const int id = domain::snoozedReminderId(domain::taskReminderId(taskId));
        service.scheduled[id] = {{id, "Task reminder", "Snoozed", "task:" + taskId, {}}, clock.now()};
        return id;
    };
    const int openCopy = snoozedCopyOf(many[0].id);
    const int finishedCopy = snoozedCopyOf(finished.id);
    const int goneCopy = snoozedCopyOf(gone.id);

    // The 500 plain tasks stay out of the result, so the snoozed copies have to be checked by
    // asking for their tasks' ids.
    const std::vector<db::Task> arming = wait(repository.reminderTasks());
    ASSERT_EQ(arming.size(), 1u);
    EXPECT_EQ(arming[0].id, reminded.id);
    wait(reminders.syncTaskReminders(
        arming, {}, [this](const QSet<QString>& ids) { return repository.openTaskIdsAmong(ids); }));

    std::set<int> pending;
    for (const auto& [id, entry] : service.scheduled)
        pending.insert(id);
    // The copy of the open task survives although that task has no reminder of its own and is not
    // in the arming list.
    EXPECT_EQ(pending, (std::set<int>{domain::taskReminderId(reminded.id), openCopy}));
    // Comparing as sets ignores the order and any repeated cancel, but a cancel of openCopy would
    // fail here.
    EXPECT_EQ(std::set<int>(service.cancelled.begin(), service.cancelled.end()),
              (std::set<int>{finishedCopy, goneCopy}));
}

TEST_F(CoreTest, TouchListChangesOnlyItsTimeAndQueuesTheWholeList)
{
    const db::TaskList list = putList("Errands");
    clock.advanceSecs(60);
    store.sync([&](sql::Connection& c) {
        repo::RepositoryContext::touchList(c, list.id, clock.now());
        // An unknown id is passed over without an error and adds nothing to the queue, which holds
        // just one entry below.
        repo::RepositoryContext::touchList(c, "no-such-list", clock.now());
    });

    EXPECT_EQ(*stored<db::TaskListsTable>(list.id), list.copyWith({.updatedAt = seconds(clock.now())}));
    const auto queued = mutations();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].entity, "tasklist");
    EXPECT_EQ(queued[0].entityId, list.id);
    EXPECT_EQ(queued[0].op, "upsert");
    EXPECT_EQ(queued[0].data, R"({"name":"Errands","color":"#123456","position":0,"archived":false,)"
                              R"("project":null,"project_main":false,"space":"work"})");
    EXPECT_EQ(queued[0].updatedAt, seconds(clock.now()));
}

// What a lost session says was not sent counts what the user changed: the list queued again with every
// task written into it is not a change of the list's own, while a new, renamed or deleted list is.
TEST_F(CoreTest, KeptChangesCountTasksWithoutTheListsTheyTouch)
{
    const auto kept = [&] { return wait(sync::keptChanges(store.db())).count; };
    // putList queues nothing, so this list stands for one that is already synced.
    const db::TaskList synced = putList("Errands");
    for (const char* title : {"milk", "bread", "eggs"}) {
        wait(repository.createTask(synced.id, title));
        // Gives each task, and each touch of the list that comes with it, a time of its own.
        clock.advanceSecs(1);
    }
    // Three tasks count, while the list entry that they queued along the way does not.
    EXPECT_EQ(kept(), 3);

    const db::TaskList made = wait(repository.createList("Trip"));
    wait(repository.createTask(made.id, "passport"));
    // The new list counts once, although its task touched it again: 3 + 2.
    EXPECT_EQ(kept(), 5) << "the new list and its task";

    const db::TaskList renamed = putList("Home");
    wait(repository.createTask(renamed.id, "lamp"));
    wait(repository.updateList(renamed, {.name = QStringLiteral("House")}));
    // The list put in directly adds nothing, the task adds one and the rename another. The rename
    // counts even though the list had been touched just before.
    EXPECT_EQ(kept(), 7);

    const db::TaskList removed = putList("Old");
    wait(repository.deleteList(removed.id));
    // The deletion of a list counts as a change of its own, which makes 8.
    EXPECT_EQ(kept(), 8);
}

// Unlike touchList, this leaves the queue empty, so the new time of the project stays local.
TEST_F(CoreTest, TouchProjectChangesOnlyItsTimeAndQueuesNothing)
{
    const db::Project project = putProject("Launch");
    clock.advanceSecs(60);
    store.sync([&](sql::Connection& c) { repository.context()->touchProject(c, project.id); });
    EXPECT_EQ(*stored<db::ProjectsTable>(project.id), project.copyWith({.updatedAt = seconds(clock.now())}));
    EXPECT_TRUE(mutations().empty());
}

} // namespace
