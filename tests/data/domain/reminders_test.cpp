/*
 * Drives Reminders against a fake notification service and a fake clock, and checks what ends up
 * scheduled, cancelled or shown. The calls return futures, so the tests await them before reading
 * the service's records. Syncing compares the wanted reminders with the pending ones and touches
 * only its own kind, while a user's answer comes in the other way, through the service's respond.
 * Failures of single reminders are looked for in the debug log, whereas a failed initialisation
 * reaches the caller as an exception.
 */
#include "data/domain/reminder_ids.h"
#include "data/domain/reminders.h"

#include "async.h"
#include "debug_log.h"
#include "fake_clock.h"
#include "fake_notification_service.h"

#include "build_settings.h"

#include <gtest/gtest.h>

namespace tavrik::domain {
namespace {

using notify::NotificationResponse;

// Without a time zone argument QDateTime is in local time. Its equality compares instants, so
// these values can be checked directly against the UTC times the service holds.
QDateTime local(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

// A task made here has no reminder and arms nothing until the test sets reminderAt.
db::Task makeTask(const QString& id)
{
    db::Task task;
    task.id = id;
    task.title = QStringLiteral("Task ") + id;
    task.recurrence = QStringLiteral("none");
    return task;
}

// Builds a repeating template: originTaskId stays unset, and reminderTime is hour and minute as
// text, not an instant. A test that sets originTaskId turns the task into an instance, which is
// armed by other rules.
db::Task repeating(const QString& id, const QString& recurrence, const QString& time)
{
    db::Task task = makeTask(id);
    task.isRecurring = true;
    task.recurrence = recurrence;
    task.reminderTime = time;
    return task;
}

class RemindersTest : public testing::Test {
protected:
    // Monday 2 March 2026, 10:00.
    test::FakeClock clock{local(3, 2, 10)};
    // Declaration order matters: members are constructed top to bottom, and both the service and
    // reminders are handed the clock, so it has to come first.
    test::FakeNotificationService service{clock};
    QString language;
    // The callback reads the field when it is called, so a test can switch language between two
    // calls on the same object.
    Reminders reminders{service, [this] { return language; }, clock};

    // The store's answer to which tasks are open, and the ids it was asked about.
    QSet<QString> openTaskIds;
    std::vector<QSet<QString>> openAsked;

    // Runs a sync whose lookup records each question and answers with those asked ids that are in
    // openTaskIds. QSet::intersect changes the set it is called on, hence the temporary copy:
    // openTaskIds must survive for the next sync.
    QFuture<void> syncTasks(const std::vector<db::Task>& tasks, const std::set<int>& workDays)
    {
        return reminders.syncTaskReminders(tasks, workDays, [this](const QSet<QString>& ids) {
            openAsked.push_back(ids);
            return QtFuture::makeReadyFuture(QSet<QString>(openTaskIds).intersect(ids));
        });
    }
    // Plants a snoozed copy straight into the service, so neither scheduleCount nor the snooze
    // handling is involved. A hash cannot be turned back into a task id, so the payload is what
    // tells the sync which task the copy belongs to.
    void putSnoozedCopy(const QString& taskId)
    {
        const int id = snoozedReminderId(taskReminderId(taskId));
        service.scheduled[id] = {{id,
                                  QStringLiteral("Task reminder"),
                                  QStringLiteral("Snoozed"),
                                  QStringLiteral("task:") + taskId,
                                  {}},
                                 local(3, 2, 10, 10)};
    }

    // Gives the ids as an ordered set, so a test can compare the whole schedule at once and an
    // unexpected reminder fails it just as a missing one does.
    std::set<int> scheduledIds() const
    {
        std::set<int> ids;
        for (const auto& [id, entry] : service.scheduled)
            ids.insert(id);
        return ids;
    }
    // Uses at() because operator[] would add an empty entry for a missing id and so alter the
    // schedule under test. With at() a missing id throws and fails the test.
    const test::FakeNotificationService::Scheduled& scheduled(int id) { return service.scheduled.at(id); }
};

// Initialisation is lazy: the first cancel triggers it and the second finds it done, so the count
// stays at 1.
TEST_F(RemindersTest, InitialisesOnceWithTheDisplayTitleAndTheInstallationIds)
{
    EXPECT_FALSE(reminders.isInitialised());
    test::await(reminders.cancel(QStringLiteral("a")));
    test::await(reminders.cancel(QStringLiteral("b")));
    EXPECT_TRUE(reminders.isInitialised());
    EXPECT_EQ(service.initializeCount, 1);
    // An ASSERT, because the lines below dereference setup and must not run when it is empty.
    ASSERT_TRUE(service.setup);
    EXPECT_EQ(service.setup->appName, QStringLiteral("Tavrik"));
    EXPECT_EQ(service.setup->appUserModelId, QString::fromUtf8(build::notifyAppId));
    EXPECT_EQ(service.setup->activatorId, QString::fromUtf8(build::notifyActivatorId));
}

// A failed attempt is not remembered as done: isInitialised() stays false and the next call starts
// over. The final count of 2 is the failed attempt plus the successful one.
TEST_F(RemindersTest, FailedInitialisationReachesTheCallerAndIsTriedAgain)
{
    service.failInitialize = true;
    EXPECT_THROW(test::await(reminders.schedule(QStringLiteral("n"), QStringLiteral("Note"), local(3, 3, 9))),
                 notify::NotificationError);
    EXPECT_TRUE(service.scheduled.empty());
    EXPECT_FALSE(reminders.isInitialised());

    service.failInitialize = false;
    test::await(reminders.schedule(QStringLiteral("n"), QStringLiteral("Note"), local(3, 3, 9)));
    EXPECT_EQ(service.initializeCount, 2);
    EXPECT_EQ(service.scheduled.size(), 1u);
}

// The language is looked up for each reminder, not once at initialisation. "fr" has no texts here
// and falls back to the English "Reminder".
TEST_F(RemindersTest, TextsFollowTheLanguageAndUnknownLanguagesGetEnglish)
{
    language = QStringLiteral("ar");
    test::await(reminders.schedule(QStringLiteral("n"), QStringLiteral("ملاحظة"), local(3, 3, 9)));
    const auto& note = scheduled(noteReminderId(QStringLiteral("n"))).notification;
    EXPECT_EQ(note.body, QStringLiteral("تذكير"));

    language = QStringLiteral("fr");
    test::await(reminders.schedule(QStringLiteral("m"), QStringLiteral("Note"), local(3, 3, 9)));
    EXPECT_EQ(scheduled(noteReminderId(QStringLiteral("m"))).notification.body, QStringLiteral("Reminder"));
}

TEST_F(RemindersTest, NoteReminderIsArmedOnlyForAnInstantStillAhead)
{
    // One minute before the clock's 10:00, so the call completes normally but arms nothing.
    test::await(reminders.schedule(QStringLiteral("past"), QStringLiteral("Old"), local(3, 2, 9, 59)));
    EXPECT_TRUE(service.scheduled.empty());

    test::await(reminders.schedule(QStringLiteral("abc"), QStringLiteral("Call Sam"), local(3, 2, 18)));
    const auto& entry = scheduled(756227931);
    EXPECT_EQ(entry.notification.title, QStringLiteral("Call Sam"));
    EXPECT_EQ(entry.notification.body, QStringLiteral("Reminder"));
    // A note's payload is its bare id, while a task's carries the prefix "task:". Other code here
    // tells the two kinds apart by that prefix.
    EXPECT_EQ(entry.notification.payload, QStringLiteral("abc"));
    EXPECT_EQ(entry.at, local(3, 2, 18));
    EXPECT_EQ(entry.at.timeSpec(), Qt::UTC);
    // Reminders carry no buttons; the snooze and quick-add answers are only the handler's contract.
    EXPECT_TRUE(entry.notification.actions.isEmpty());

    // The service id is worked out again from the note id, so the caller need not keep it. The
    // reference entry points into the schedule and must not be read after this cancel removes it.
    test::await(reminders.cancel(QStringLiteral("abc")));
    EXPECT_EQ(service.cancelled, std::vector<int>{756227931});
    EXPECT_TRUE(service.scheduled.empty());
}

TEST_F(RemindersTest, OneTimeTaskRemindersOnlyForOpenLiveTasksAhead)
{
    db::Task ahead = makeTask(QStringLiteral("ahead"));
    ahead.reminderAt = local(3, 2, 15);
    db::Task now = makeTask(QStringLiteral("now"));
    // The boundary case: a reminder due exactly now is not armed, since the time must be strictly
    // later than the clock's.
    now.reminderAt = clock.now();
    db::Task past = makeTask(QStringLiteral("past"));
    past.reminderAt = local(3, 1, 15);
    db::Task done = makeTask(QStringLiteral("done"));
    done.reminderAt = local(3, 2, 15);
    done.done = true;
    db::Task deleted = makeTask(QStringLiteral("deleted"));
    deleted.reminderAt = local(3, 2, 15);
    deleted.deletedAt = local(3, 1, 8);
    db::Task none = makeTask(QStringLiteral("none"));
    db::Task instance =
        repeating(QStringLiteral("instance"), QStringLiteral("daily"), QStringLiteral("8:00"));
    // With an origin the task is one occurrence of a series, so it is armed once at its own
    // reminderAt, under the plain task id. Treated as a daily template it would give seven weekday
    // entries at 8:00 instead.
    instance.originTaskId = QStringLiteral("template");
    instance.reminderAt = local(3, 4, 8);

    test::await(syncTasks({ahead, now, past, done, deleted, none, instance}, {1, 2, 3, 4, 5}));

    EXPECT_EQ(scheduledIds(), (std::set<int>{taskReminderId(QStringLiteral("ahead")),
                                             taskReminderId(QStringLiteral("instance"))}));
    const auto& entry = scheduled(taskReminderId(QStringLiteral("ahead")));
    EXPECT_EQ(entry.notification.title, QStringLiteral("Task ahead"));
    EXPECT_EQ(entry.notification.body, QStringLiteral("Task reminder"));
    EXPECT_EQ(entry.notification.payload, QStringLiteral("task:ahead"));
    EXPECT_EQ(entry.at, local(3, 2, 15));
    EXPECT_EQ(scheduled(taskReminderId(QStringLiteral("instance"))).at, local(3, 4, 8));
}

TEST_F(RemindersTest, RepeatingTemplatesAreArmedPerWeekday)
{
    // The hour alone is enough: "7" is read as 07:00, with the minutes taken as 0.
    db::Task daily = repeating(QStringLiteral("daily"), QStringLiteral("daily"), QStringLiteral("7"));
    daily.done = true; // a done template still repeats
    // The hour is not a number and falls back to 9 while the minutes are kept, which gives the
    // 09:30 expected for Saturday below.
    db::Task weekdays = repeating(QStringLiteral("wd"), QStringLiteral("weekdays"), QStringLiteral("x:30"));
    db::Task weekly = repeating(QStringLiteral("weekly"), QStringLiteral("weekly"), QStringLiteral("18:15"));
    weekly.recurWeekday = 1;
    // This template, the monthly one and the one with an empty time have no entry in the expected
    // set: without a usable weekday rule or a time, nothing is armed and the sync still succeeds.
    db::Task weeklyWithoutDay =
        repeating(QStringLiteral("noday"), QStringLiteral("weekly"), QStringLiteral("9:00"));
    db::Task monthly =
        repeating(QStringLiteral("monthly"), QStringLiteral("monthly"), QStringLiteral("9:00"));
    db::Task noTime = repeating(QStringLiteral("notime"), QStringLiteral("daily"), QString());

    // Tuesday and Saturday are the work days. The expected total is 7 daily entries, 2 for the
    // work days and 1 weekly, each under the task's hash plus its weekday number.
    test::await(syncTasks({daily, weekdays, weekly, weeklyWithoutDay, monthly, noTime}, {2, 6}));

    std::set<int> expected;
    for (int day = 1; day <= 7; ++day)
        expected.insert(repeatingTaskReminderId(QStringLiteral("daily"), day));
    // The work days, not Monday to Friday.
    expected.insert(repeatingTaskReminderId(QStringLiteral("wd"), 2));
    expected.insert(repeatingTaskReminderId(QStringLiteral("wd"), 6));
    expected.insert(repeatingTaskReminderId(QStringLiteral("weekly"), 1));
    EXPECT_EQ(scheduledIds(), expected);

    const auto& mondayDaily = scheduled(repeatingTaskReminderId(QStringLiteral("daily"), 1));
    EXPECT_EQ(mondayDaily.at, local(3, 9, 7)); // 07:00 today has passed
    EXPECT_EQ(mondayDaily.notification.body, QStringLiteral("Repeating task"));
    EXPECT_EQ(mondayDaily.notification.payload, QStringLiteral("task:daily"));
    EXPECT_EQ(scheduled(repeatingTaskReminderId(QStringLiteral("daily"), 3)).at, local(3, 4, 7));
    EXPECT_EQ(scheduled(repeatingTaskReminderId(QStringLiteral("wd"), 6)).at, local(3, 7, 9, 30));
    // Monday 18:15 is still ahead of the clock's 10:00, so the first occurrence is today rather
    // than a week later.
    EXPECT_EQ(scheduled(repeatingTaskReminderId(QStringLiteral("weekly"), 1)).at, local(3, 2, 18, 15));
}

// Weekdays run from 1 for Monday to 7 for Sunday. The stored 9 and the work day 0 each leave one
// log line, and neither stops day 3 from being armed or makes the returned future fail.
TEST_F(RemindersTest, StoredWeekdayOutsideTheWeekArmsNothingAndIsReported)
{
    test::DebugLog log;
    db::Task weekly = repeating(QStringLiteral("w"), QStringLiteral("weekly"), QStringLiteral("9:00"));
    weekly.recurWeekday = 9;
    db::Task weekdays = repeating(QStringLiteral("d"), QStringLiteral("weekdays"), QStringLiteral("9:00"));
    test::await(syncTasks({weekly, weekdays}, {0, 3}));
    EXPECT_EQ(scheduledIds(), std::set<int>{repeatingTaskReminderId(QStringLiteral("d"), 3)});
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("task reminder schedule failed: ")).size(), 2);
}

TEST_F(RemindersTest, RearmingReplacesPendingTaskRemindersOnly)
{
    // The payload decides what a task sync may remove: only entry 11 starts with "task:". The note
    // in 12 and the work day toast in 900001 belong to other calls and have to survive.
    service.scheduled[11] = {{11, QStringLiteral("Old"), {}, QStringLiteral("task:gone"), {}},
                             local(3, 3, 9)};
    service.scheduled[12] = {{12, QStringLiteral("Note"), {}, QStringLiteral("note-id"), {}}, local(3, 3, 9)};
    service.scheduled[900001] = {{900001, QStringLiteral("Work"), {}, QStringLiteral("workday"), {}},
                                 local(3, 9, 9)};
    // As at sign-out: no tasks and no task open.
    test::await(reminders.syncTaskReminders({}, {1}, {}));
    EXPECT_EQ(service.cancelled, std::vector<int>{11});
    EXPECT_EQ(scheduledIds(), (std::set<int>{12, 900001}));
}

// Snoozed copies are judged by whether their task is still open, not by whether it still has a
// reminder. The lookup is asked only when there are copies, and only about the ids found in their
// payloads.
TEST_F(RemindersTest, SnoozedCopiesStayWhileTheirTaskIsOpenAndOnlyTheirTasksAreAsked)
{
    db::Task arming = makeTask(QStringLiteral("arming"));
    arming.reminderAt = local(3, 2, 12);
    test::await(syncTasks({arming}, {}));
    EXPECT_TRUE(openAsked.empty()) << "no snoozed copy, nothing to ask";

    // Copies of an open task without a reminder, of a finished one, and of one deleted or gone.
    for (const QString& id : {QStringLiteral("open"), QStringLiteral("finished"), QStringLiteral("gone")})
        putSnoozedCopy(id);
    // "arming" and "other" are open too but have no snoozed copy, so neither may show up in the
    // question recorded in openAsked.
    openTaskIds = {QStringLiteral("open"), QStringLiteral("arming"), QStringLiteral("other")};
    test::await(syncTasks({arming}, {}));

    EXPECT_EQ(openAsked, (std::vector<QSet<QString>>{
                             {QStringLiteral("open"), QStringLiteral("finished"), QStringLiteral("gone")}}));
    // Compared as sets, since the order in which the stale copies are cancelled is not part of
    // what is promised.
    EXPECT_EQ(std::set<int>(service.cancelled.begin(), service.cancelled.end()),
              (std::set<int>{snoozedReminderId(taskReminderId(QStringLiteral("finished"))),
                             snoozedReminderId(taskReminderId(QStringLiteral("gone")))}));
    EXPECT_EQ(scheduledIds(), (std::set<int>{taskReminderId(QStringLiteral("arming")),
                                             snoozedReminderId(taskReminderId(QStringLiteral("open")))}));
}

// When it is unknown whether a task is open, its snoozed copy is kept, so a storage error cannot
// lose a reminder the user asked for. The new reminder is armed all the same.
TEST_F(RemindersTest, SnoozedCopiesStayWhenTheirTasksCannotBeLookedUp)
{
    test::DebugLog log;
    putSnoozedCopy(QStringLiteral("finished"));
    db::Task arming = makeTask(QStringLiteral("arming"));
    arming.reminderAt = local(3, 2, 12);
    test::await(reminders.syncTaskReminders({arming}, {}, [](const QSet<QString>&) {
        // The failure arrives through the future rather than as a throw from the callback. It ends
        // up in the log, and the await above does not rethrow it.
        return QtFuture::makeExceptionalFuture<QSet<QString>>(
            std::make_exception_ptr(std::runtime_error("disk gone")));
    }));
    EXPECT_TRUE(service.cancelled.empty());
    EXPECT_EQ(scheduledIds(), (std::set<int>{taskReminderId(QStringLiteral("arming")),
                                             snoozedReminderId(taskReminderId(QStringLiteral("finished")))}));
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("open tasks lookup failed: disk gone")).size(), 1);
}

// Three calls made before the service has answered must share one initialisation, and each has to
// finish its own work afterwards.
TEST_F(RemindersTest, CallersWhileTheServiceInitialisesAreAllServed)
{
    service.holdInitialize = true;
    db::Task task = makeTask(QStringLiteral("t"));
    task.reminderAt = local(3, 2, 12);
    db::Note note;
    note.id = QStringLiteral("n");
    note.reminderAt = local(3, 2, 13);
    WorkSchedule schedule;
    schedule.enabled = true;
    schedule.days = {1};
    auto workday = reminders.scheduleWorkday(schedule);
    auto tasks = syncTasks({task}, {});
    auto notes = reminders.syncNoteReminders({note});
    // Lets queued work run while the answer is still held back, so that the three calls really are
    // waiting when it comes.
    test::drainEvents();
    service.answerInitialize();
    for (QFuture<void>* armed : {&workday, &tasks, &notes}) {
        test::await(*armed);
        // A promise that is dropped unfinished leaves its future cancelled, so this shows that no
        // waiting call was lost on the way.
        EXPECT_FALSE(armed->isCanceled());
    }
    EXPECT_EQ(service.initializeCount, 1);
    // All three kinds are present together, which also shows that no sync removed what another had
    // armed.
    EXPECT_EQ(scheduledIds(), (std::set<int>{taskReminderId(QStringLiteral("t")),
                                             noteReminderId(QStringLiteral("n")), workdayReminderId(1)}));
}

// A second sync must leave unchanged entries alone, schedule changed ones again and cancel those
// no longer wanted. The counters make this visible, because the final schedule alone would look
// the same if everything had been armed anew.
TEST_F(RemindersTest, ArmingAgainTouchesOnlyWhatChanged)
{
    db::Task kept = makeTask(QStringLiteral("kept"));
    kept.reminderAt = local(3, 2, 12);
    db::Task moved = makeTask(QStringLiteral("moved"));
    moved.reminderAt = local(3, 2, 13);
    db::Task renamed = makeTask(QStringLiteral("renamed"));
    renamed.reminderAt = local(3, 2, 14);
    db::Task finished = makeTask(QStringLiteral("finished"));
    finished.reminderAt = local(3, 2, 15);
    db::Task weekly = repeating(QStringLiteral("weekly"), QStringLiteral("daily"), QStringLiteral("8:30"));
    test::await(syncTasks({kept, moved, renamed, finished, weekly}, {}));
    // Four one-time reminders plus the daily template's seven weekdays make 11.
    ASSERT_EQ(service.scheduleCount, 11);
    // The user snoozed the kept task's reminder and the finished task's.
    for (const QString& id : {kept.id, finished.id})
        service.respond({.id = taskReminderId(id),
                         .actionId = QString::fromLatin1(notify::snooze10Action),
                         .payload = QStringLiteral("task:") + id});
    // Taken after the two snoozes, so that the copies they armed are not counted as work of the
    // second sync.
    const int snoozes = service.scheduleCount;

    moved.reminderAt = local(3, 2, 16);
    renamed.title = QStringLiteral("Renamed");
    finished.done = true;
    // The finished task is left out, which is what makes its snoozed copy stale. The kept task
    // stays in, so its copy survives.
    openTaskIds = {kept.id, moved.id, renamed.id, weekly.id};
    test::await(syncTasks({kept, moved, renamed, finished, weekly}, {}));

    EXPECT_EQ(service.scheduleCount, snoozes + 2) << "the moved and the renamed reminder";
    EXPECT_EQ(scheduled(taskReminderId(moved.id)).at, local(3, 2, 16));
    EXPECT_EQ(scheduled(taskReminderId(renamed.id)).notification.title, QStringLiteral("Renamed"));
    // The moved and renamed reminders are absent here: scheduling again under the same id replaces
    // the entry without a cancel.
    EXPECT_EQ(std::set<int>(service.cancelled.begin(), service.cancelled.end()),
              (std::set<int>{taskReminderId(finished.id), snoozedReminderId(taskReminderId(finished.id))}));
    EXPECT_TRUE(service.scheduled.contains(snoozedReminderId(taskReminderId(kept.id))))
        << "a snoozed reminder of an open task stays";

    WorkSchedule schedule;
    schedule.enabled = true;
    schedule.days = {1, 2};
    test::await(reminders.scheduleWorkday(schedule));
    const int workdays = service.scheduleCount;
    // The same schedule a second time finds both toasts pending with equal time and text, so
    // nothing is scheduled again.
    test::await(reminders.scheduleWorkday(schedule));
    EXPECT_EQ(service.scheduleCount, workdays);
}

// Only live notes with a reminder strictly ahead are armed, so of the five rows just "ahead"
// remains. A pending note reminder with no matching row is cancelled.
TEST_F(RemindersTest, NotesAreArmedAgainFromTheirStoredReminders)
{
    const auto note = [](const QString& id, std::optional<QDateTime> at) {
        db::Note row;
        row.id = id;
        row.title = QStringLiteral("Note ") + id;
        row.reminderAt = at;
        return row;
    };
    db::Note deleted = note(QStringLiteral("deleted"), local(3, 2, 15));
    deleted.deletedAt = local(3, 1, 8);
    // Left from before: a reminder since cleared on another device, and a snoozed copy of one.
    const QString cleared = QStringLiteral("cleared");
    service.scheduled[noteReminderId(cleared)] = {
        {noteReminderId(cleared), QStringLiteral("Old"), {}, cleared, {}}, local(3, 3, 9)};
    const int snoozed = snoozedReminderId(noteReminderId(cleared));
    service.scheduled[snoozed] = {{snoozed, QStringLiteral("Reminder"), {}, cleared, {}},
                                  local(3, 2, 10, 10)};
    service.scheduled[11] = {{11, QStringLiteral("Task"), {}, QStringLiteral("task:t"), {}}, local(3, 3, 9)};

    test::await(reminders.syncNoteReminders({note(QStringLiteral("ahead"), local(3, 2, 15)),
                                             note(QStringLiteral("now"), clock.now()),
                                             note(QStringLiteral("past"), local(3, 1, 15)),
                                             note(QStringLiteral("none"), std::nullopt), deleted}));

    // Unlike a task sync, this one has no lookup to ask, and the snoozed copy stays although its
    // note's own reminder is cancelled. Entry 11 has a task payload and is left to the task sync.
    EXPECT_EQ(service.cancelled, std::vector<int>{noteReminderId(cleared)});
    EXPECT_EQ(scheduledIds(), (std::set<int>{11, snoozed, noteReminderId(QStringLiteral("ahead"))}));
    const auto& entry = scheduled(noteReminderId(QStringLiteral("ahead")));
    EXPECT_EQ(entry.notification.title, QStringLiteral("Note ahead"));
    EXPECT_EQ(entry.notification.body, QStringLiteral("Reminder"));
    EXPECT_EQ(entry.notification.payload, QStringLiteral("ahead"));
    EXPECT_EQ(entry.at, local(3, 2, 15));
}

// Without the list of pending entries the sync cannot tell what is already armed, yet it still
// arms what is wanted. One refused reminder does not hold back the next.
TEST_F(RemindersTest, FailuresOfLookupAndOfSingleRemindersAreLoggedAndTheRestGoesOn)
{
    test::DebugLog log;
    service.failPendingLookup = true;
    db::Task refused = makeTask(QStringLiteral("refused"));
    refused.reminderAt = local(3, 2, 12);
    db::Task fine = makeTask(QStringLiteral("fine"));
    fine.reminderAt = local(3, 2, 13);
    service.failingIds.insert(taskReminderId(QStringLiteral("refused")));

    test::await(syncTasks({refused, fine}, {}));
    // Waits for the log line itself instead of relying on it being written by the time the sync's
    // future finishes.
    test::waitUntil([&] { return log.linesStartingWith(QStringLiteral("task reminder")).size() == 1; });

    EXPECT_EQ(scheduledIds(), std::set<int>{taskReminderId(QStringLiteral("fine"))});
    EXPECT_EQ(
        log.linesStartingWith(QStringLiteral("pending notifications lookup failed: lookup refused")).size(),
        1);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("task reminder schedule failed: refused")).size(), 1);
}

// Each work day gets a morning toast under 900000 plus the weekday and, with review on, a second
// one at the end time under 910000 plus the weekday.
TEST_F(RemindersTest, WorkdayAndReviewAreArmedForEachWorkDay)
{
    WorkSchedule schedule;
    schedule.enabled = true;
    schedule.days = {1, 3};
    schedule.end = {17, 30};
    schedule.review = true;
    test::await(reminders.scheduleWorkday(schedule));

    EXPECT_EQ(scheduledIds(), (std::set<int>{900001, 900003, 910001, 910003}));
    // Monday 10:00 with a 09:00 start: the Monday toast is for next Monday.
    EXPECT_EQ(scheduled(900001).at, local(3, 9, 9));
    EXPECT_EQ(scheduled(900003).at, local(3, 4, 9));
    // 17:30 today is still ahead, so Monday's review is due today even though Monday's morning
    // toast has moved on a week.
    EXPECT_EQ(scheduled(910001).at, local(3, 2, 17, 30));
    EXPECT_EQ(scheduled(900001).notification.title, QStringLiteral("Start of your work day"));
    EXPECT_EQ(scheduled(900001).notification.body, QStringLiteral("Read and update your main task list."));
    EXPECT_EQ(scheduled(900001).notification.payload, QStringLiteral("workday"));
    EXPECT_TRUE(scheduled(900001).notification.actions.isEmpty());
    EXPECT_EQ(scheduled(910003).notification.title, QStringLiteral("How did today go?"));
    EXPECT_EQ(scheduled(910003).notification.payload, QStringLiteral("review"));
}

TEST_F(RemindersTest, WorkdayVariants)
{
    // enabled is left off here: the review has its own switch and is armed without the morning
    // toast.
    WorkSchedule reviewOnly;
    reviewOnly.review = true;
    reviewOnly.days = {5};
    test::await(reminders.scheduleWorkday(reviewOnly));
    EXPECT_EQ(scheduledIds(), std::set<int>{910005});

    // copyWith replaces only the fields that are given, and an empty set counts as given. Both
    // switches are on now, but with no days nothing is armed and the old review is cancelled.
    WorkSchedule noDays = reviewOnly.copyWith({.enabled = true, .days = std::set<int>{}});
    test::await(reminders.scheduleWorkday(noDays));
    EXPECT_TRUE(service.scheduled.empty());
    EXPECT_EQ(service.cancelled, std::vector<int>{910005});

    language = QStringLiteral("ar");
    // enabled carries over from noDays, so only the day and the review switch change.
    WorkSchedule briefed = noDays.copyWith({.days = std::set<int>{2}, .review = false});
    QString askedLanguage;
    // The optional callback supplies the morning toast's body. It receives the texts in the
    // current language, its lines are joined with a newline, and the title changes from the
    // start-of-day one to the summary one.
    test::await(reminders.scheduleWorkday(briefed, [&](const AppLocalizations& messages) {
        askedLanguage = messages.localeName();
        return QStringList{QStringLiteral("3 tasks today"), QStringLiteral("1 overdue")};
    }));
    EXPECT_EQ(askedLanguage, QStringLiteral("ar"));
    EXPECT_EQ(scheduled(900002).notification.title, QStringLiteral("ملخص الصباح"));
    EXPECT_EQ(scheduled(900002).notification.body, QStringLiteral("3 tasks today\n1 overdue"));
}

// Days 0 and 8 lie outside 1 to 7 and leave one log line each. The bad day 0 comes first in the
// ordered set, so day 2 being armed shows that the loop carries on.
TEST_F(RemindersTest, WorkDayOutsideTheWeekIsReportedAndTheOthersFollow)
{
    test::DebugLog log;
    WorkSchedule schedule;
    schedule.enabled = true;
    schedule.days = {0, 2, 8};
    test::await(reminders.scheduleWorkday(schedule));
    EXPECT_EQ(scheduledIds(), std::set<int>{900002});
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("weekly schedule failed: ")).size(), 2);
}

// These go to the service's shown list at once, without a time. showShared takes its id from the
// hash of its last argument, which is also the payload, while showAssigned hashes its first
// argument, the body text.
TEST_F(RemindersTest, SharedAndAssignedAreShownAtOnce)
{
    test::await(
        reminders.showShared(QStringLiteral("Rana"), QStringLiteral("Groceries"), QStringLiteral("abc")));
    test::await(reminders.showAssigned(QStringLiteral("abc"), QStringLiteral("project:p1")));
    // Stops the test here if a notification is missing, since the list is indexed below.
    ASSERT_EQ(service.shown.size(), 2u);
    EXPECT_EQ(service.shown[0].id, 8031);
    EXPECT_EQ(service.shown[0].title, QStringLiteral("Shared with you"));
    EXPECT_EQ(service.shown[0].body, QStringLiteral("Rana shared “Groceries” with you"));
    EXPECT_EQ(service.shown[0].payload, QStringLiteral("abc"));
    EXPECT_EQ(service.shown[1].id, 7531);
    EXPECT_EQ(service.shown[1].title, QStringLiteral("New task assigned to you"));
    EXPECT_EQ(service.shown[1].body, QStringLiteral("abc"));
    EXPECT_EQ(service.shown[1].payload, QStringLiteral("project:p1"));

    language = QStringLiteral("ar");
    test::await(
        reminders.showShared(QStringLiteral("رنا"), QStringLiteral("مشتريات"), QStringLiteral("list:1")));
    EXPECT_EQ(service.shown[2].body, QStringLiteral("شارك رنا معك “مشتريات”"));
}

// 8031 is the id that "abc" gives for a shared notification. The refusal is logged and the
// returned future still finishes normally, so the caller needs no error handling for it.
TEST_F(RemindersTest, ShowFailureIsLogged)
{
    test::DebugLog log;
    service.failingIds.insert(8031);
    test::await(
        reminders.showShared(QStringLiteral("Rana"), QStringLiteral("Groceries"), QStringLiteral("abc")));
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("share notification failed: ")).size(), 1);
}

TEST_F(RemindersTest, SnoozeArmsACopyWithTheFlippedId)
{
    // No earlier call has initialised the service in this test, so it is done explicitly before
    // the first answer comes in.
    test::await(reminders.init());
    service.respond({756227931, QStringLiteral("snooze10"), std::nullopt, QStringLiteral("task:t1")});
    const auto& task = scheduled(1829969755);
    EXPECT_EQ(task.at, local(3, 2, 10, 10));
    // The answer carries no original title, so the copy gets a general one, picked by payload: the
    // "task:" prefix gives "Task reminder", anything else "Reminder".
    EXPECT_EQ(task.notification.title, QStringLiteral("Task reminder"));
    EXPECT_EQ(task.notification.body, QStringLiteral("Snoozed reminder"));
    EXPECT_EQ(task.notification.payload, QStringLiteral("task:t1"));

    // An answer without an id counts as id 0, and flipping bit 30 of 0 gives 1 << 30. Sixty
    // minutes after 10:00 is 11:00.
    service.respond({std::nullopt, QStringLiteral("snooze60"), std::nullopt, QStringLiteral("note-1")});
    const auto& note = scheduled(1 << 30);
    EXPECT_EQ(note.at, local(3, 2, 11));
    EXPECT_EQ(note.notification.title, QStringLiteral("Reminder"));
}

TEST_F(RemindersTest, QuickAddAndTapReachTheirHandlers)
{
    test::await(reminders.init());
    QStringList added;
    QStringList tapped;
    // Without handlers nothing happens.
    service.respond({1, QStringLiteral("quickadd"), QStringLiteral("milk"), std::nullopt});
    service.respond({1, std::nullopt, std::nullopt, QStringLiteral("review")});

    // The two answers above came before the handlers were set. They are dropped, not kept for
    // later, which is why neither "milk" nor "review" appears in the lists below.
    reminders.setOnQuickAdd([&](const QString& text) {
        added << text;
        return QtFuture::makeReadyFuture();
    });
    reminders.setOnNotificationTap([&](const QString& payload) { tapped << payload; });
    // Blank text and missing text both add nothing. In the third answer the text is trimmed before
    // it is handed on, and the payload "x" does not count as a tap as well.
    service.respond({1, QStringLiteral("quickadd"), QStringLiteral("   "), std::nullopt});
    service.respond({1, QStringLiteral("quickadd"), std::nullopt, std::nullopt});
    service.respond({1, QStringLiteral("quickadd"), QStringLiteral("  buy milk \n"), QStringLiteral("x")});
    // A tap needs a payload to say what to open, so an empty or missing one never reaches the
    // handler.
    service.respond({1, std::nullopt, std::nullopt, QString()});
    service.respond({1, std::nullopt, std::nullopt, std::nullopt});
    // An action id that is not recognised is treated like a plain tap on the notification.
    service.respond({1, QStringLiteral("unknown"), std::nullopt, QStringLiteral("list:l1")});

    EXPECT_EQ(added, QStringList{QStringLiteral("buy milk")});
    EXPECT_EQ(tapped, QStringList{QStringLiteral("list:l1")});
    EXPECT_TRUE(service.scheduled.empty());
}

// The handler throws before it returns any future, and that too is caught and logged instead of
// escaping into the service's respond.
TEST_F(RemindersTest, FailedQuickAddIsLogged)
{
    test::DebugLog log;
    test::await(reminders.init());
    reminders.setOnQuickAdd(
        [](const QString&) -> QFuture<void> { throw std::runtime_error("no main list"); });
    service.respond({1, QStringLiteral("quickadd"), QStringLiteral("milk"), std::nullopt});
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("quick add failed: no main list")).size(), 1);
}

} // namespace
} // namespace tavrik::domain
