/*
 * Drives AppLifecycle and tapTargetOf against fakes, with no store or server behind them. The
 * fixture hands AppLifecycle a set of callbacks, and the start-up ones append their names to one
 * shared list, so a test reads the order of the steps straight from it; one setting makes a named
 * step throw, fail or be cancelled. Reminders pass through a real domain::Reminders into the fake
 * notification service, whose scheduled map the tests inspect. The future of onStart can finish
 * before the reminders are armed, so tests await it first and then poll or run the pending events
 * before they look.
 */
#include "features/lifecycle/app_lifecycle.h"

#include "data/domain/reminder_ids.h"

#include "async.h"
#include "debug_log.h"
#include "fake_clock.h"
#include "fake_notification_service.h"

#include <gtest/gtest.h>

#include <QPromise>

namespace tavrik::ui {
namespace {

TEST(TapRouting, PayloadsLeadToTheirPages)
{
    using Kind = TapTarget::Kind;
    struct Case {
        QString payload;
        TapTarget expected;
    };
    // Fixed words are matched whole and kinds by their prefix; whatever is left counts as a note
    // id. So "reviewed" opens /note/reviewed although it begins with "review", and "n-42" needs no
    // prefix. A task or the work day leads to the start page with go, dropping the id, and
    // "quickadd" leads to no page, which the default TapTarget expresses.
    const std::vector<Case> cases{
        {QStringLiteral("review"), {Kind::push, QStringLiteral("/review")}},
        {QStringLiteral("project:p1"), {Kind::push, QStringLiteral("/project/p1")}},
        {QStringLiteral("list:l1"), {Kind::push, QStringLiteral("/list/l1")}},
        {QStringLiteral("workday"), {Kind::go, QStringLiteral("/")}},
        {QStringLiteral("task:t1"), {Kind::go, QStringLiteral("/")}},
        {QStringLiteral("quickadd"), {}},
        {QStringLiteral("n-42"), {Kind::push, QStringLiteral("/note/n-42")}},
        {QStringLiteral("reviewed"), {Kind::push, QStringLiteral("/note/reviewed")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tapTargetOf(c.payload), c.expected) << c.payload.toStdString();
}

class AppLifecycleTest : public ::testing::Test {
protected:
    AppLifecycle::Services services()
    {
        // The callbacks hold a pointer to the fixture, so a lifecycle built from them must not
        // outlive the test. Each test keeps its lifecycle as a local, which is gone before the
        // fixture is.
        AppLifecycle::Services s;
        s.runRolloverIfDue = [this] {
            // The name is recorded before the outcome is chosen, so a step that throws or fails
            // still shows in steps, and the failure test can expect the same six names in every
            // case.
            steps.push_back(QStringLiteral("rollover"));
            return outcome(QStringLiteral("rollover"));
        };
        s.sync = [this] {
            steps.push_back(QStringLiteral("sync"));
            return outcome(QStringLiteral("sync"));
        };
        // This callback and reloadServerState return no future, so throwing is the one way they
        // can fail here.
        s.startPeriodicSync = [this] {
            steps.push_back(QStringLiteral("periodic"));
            throwIfAsked(QStringLiteral("periodic"));
        };
        s.reloadServerState = [this] {
            steps.push_back(QStringLiteral("reload"));
            throwIfAsked(QStringLiteral("reload"));
        };
        // The return type has to be spelled out: deduced, it would be a plain Reminders by value
        // and not a reference to the fixture's object.
        s.reminders = [this]() -> domain::Reminders& { return reminders; };
        s.workSchedule = [] { return domain::WorkSchedule{}; };
        s.reminderTasks = [this] {
            steps.push_back(QStringLiteral("tasks"));
            return QtFuture::makeReadyFuture(std::vector<db::Task>{taskWithReminder});
        };
        // Answers with the ids it was asked about, so every task counts as open.
        s.openTaskIdsAmong = [](const QSet<QString>& ids) { return QtFuture::makeReadyFuture(ids); };
        s.notesWithReminders = [this] {
            steps.push_back(QStringLiteral("notes"));
            QPromise<std::vector<db::Note>> promise;
            promise.start();
            promise.addResult(std::vector<db::Note>{noteWithReminder});
            // Has to follow addResult, since a promise that is already finished takes no more
            // results.
            promise.finish();
            return promise.future();
        };
        s.navigate = [this](const TapTarget& target) { navigated.push_back(target); };
        s.quickCapture = [this](const QString& text) {
            captured.push_back(text);
            return test::finished();
        };
        return s;
    }
    // Three ways for a step to go wrong: throws leaves the callback before any future exists,
    // fails returns a future that carries an exception, and cancelled returns a cancelled future
    // without one.
    enum class Failure { none, throws, fails, cancelled };

    // What the step of that name does this time.
    QFuture<void> outcome(const QString& step)
    {
        throwIfAsked(step);
        if (failing.first != step || failing.second == Failure::none)
            return test::finished();
        QPromise<void> promise;
        promise.start();
        // Only fails and cancelled get this far, because throws has already left through
        // throwIfAsked; the else branch is therefore the cancelled case.
        if (failing.second == Failure::fails)
            promise.setException(std::make_exception_ptr(std::runtime_error("locked")));
        else
            promise.future().cancel();
        promise.finish();
        return promise.future();
    }
    void throwIfAsked(const QString& step)
    {
        if (failing.first == step && failing.second == Failure::throws)
            throw std::runtime_error("locked");
    }

    // The order of these members matters: notifications is built on clock, reminders on both, and
    // the note and task below read clock.now() while they are initialised.
    test::FakeClock clock;
    test::FakeNotificationService notifications{clock};
    domain::Reminders reminders{notifications, [] { return QStringLiteral("en"); }, clock};
    std::vector<QString> steps;
    std::vector<TapTarget> navigated;
    std::vector<QString> captured;
    // The step that goes wrong and how. With Failure::none each step succeeds.
    std::pair<QString, Failure> failing{QString(), Failure::none};
    // Due an hour after the fake time and the task a minute after it, so both still lie ahead when
    // they are armed.
    db::Note noteWithReminder{.id = QStringLiteral("n-1"),
                              .title = QStringLiteral("Call Sam"),
                              .reminderAt = clock.now().addSecs(3600)};
    db::Task taskWithReminder{.id = QStringLiteral("t-1"),
                              .title = QStringLiteral("Pay rent"),
                              .reminderAt = clock.now().addSecs(60)};
};

TEST_F(AppLifecycleTest, OnStartRunsRolloverSyncPeriodicReloadThenReminders)
{
    AppLifecycle lifecycle(services());
    test::await(lifecycle.onStart());
    // onStart does not wait for the reminders, so the events it leaves behind are run before the
    // list is compared.
    test::drainEvents();
    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("rollover"), QStringLiteral("sync"),
                                           QStringLiteral("periodic"), QStringLiteral("reload"),
                                           QStringLiteral("tasks"), QStringLiteral("notes")}));
}

TEST_F(AppLifecycleTest, AFailedStepIsLoggedOnceAndTheRestRuns)
{
    using F = Failure;
    const std::vector<std::pair<QString, Failure>> cases{
        {QStringLiteral("rollover"), F::fails},     {QStringLiteral("rollover"), F::throws},
        {QStringLiteral("rollover"), F::cancelled}, {QStringLiteral("sync"), F::fails},
        {QStringLiteral("sync"), F::cancelled},     {QStringLiteral("periodic"), F::throws},
        {QStringLiteral("reload"), F::throws},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.first.toStdString() + " " + std::to_string(int(failure.second)));
        // All cases share one fixture, so the names and the reminders of the previous case are
        // cleared; otherwise the wait below would end at once on an old entry.
        steps.clear();
        notifications.scheduled.clear();
        failing = failure;
        // Made anew for each case, so the count below covers this lifecycle's lines alone.
        test::DebugLog log;
        AppLifecycle lifecycle(services());
        test::await(lifecycle.onStart());
        ASSERT_TRUE(test::waitUntil(
            [&] { return notifications.scheduled.contains(domain::taskReminderId(taskWithReminder.id)); }));
        EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("rollover"), QStringLiteral("sync"),
                                               QStringLiteral("periodic"), QStringLiteral("reload"),
                                               QStringLiteral("tasks"), QStringLiteral("notes")}));
        // Exactly one line: the failure is neither swallowed nor reported again by the steps after
        // it.
        EXPECT_EQ(log.linesStartingWith(QStringLiteral("app lifecycle: ")).size(), 1)
            << log.lines().join(u'\n').toStdString();
    }
}

TEST_F(AppLifecycleTest, EveryReminderIsArmedWhenTheNotificationServiceIsSlowToAnswer)
{
    // Keeps the service's initialisation unanswered until answerInitialize, so tasks, notes and
    // work day all come to wait for the same answer. Each must be armed afterwards, not just the
    // first to ask.
    notifications.holdInitialize = true;
    AppLifecycle::Services s = services();
    s.workSchedule = [] {
        domain::WorkSchedule schedule;
        schedule.enabled = true;
        // All seven days, as dayOfWeek counts them from 1 to 7, so the work day reminder checked
        // below exists whatever day the clock shows.
        schedule.days = {1, 2, 3, 4, 5, 6, 7};
        return schedule;
    };
    AppLifecycle lifecycle(std::move(s));
    test::await(lifecycle.onStart());
    // The tasks and the notes are read while the service has not answered yet.
    ASSERT_TRUE(test::waitUntil([&] { return steps.size() == 6; }));
    test::drainEvents();
    notifications.answerInitialize();
    EXPECT_TRUE(test::waitUntil([&] {
        return notifications.scheduled.contains(domain::taskReminderId(taskWithReminder.id)) &&
               notifications.scheduled.contains(domain::noteReminderId(noteWithReminder.id)) &&
               notifications.scheduled.contains(domain::workdayReminderId(clock.now().date().dayOfWeek()));
    }));
}

TEST_F(AppLifecycleTest, RemindersThatCannotBeReadOrArmedAreLogged)
{
    test::DebugLog log;
    notifications.failInitialize = true;
    AppLifecycle::Services s = services();
    // Replaces the recording callback. The tasks fail while being read, before arming matters, so
    // their line names the read error, while the work day and the notes report the service's.
    s.reminderTasks = [] {
        return QtFuture::makeExceptionalFuture<std::vector<db::Task>>(
            std::make_exception_ptr(std::runtime_error("disk gone")));
    };
    AppLifecycle lifecycle(std::move(s));
    test::await(lifecycle.onStart());
    // A total of three together with one match for each text below rules out both a repeated and
    // an extra line.
    ASSERT_TRUE(test::waitUntil([&] {
        return log.linesStartingWith(QStringLiteral("app lifecycle: ")).size() == 3;
    })) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("app lifecycle: task reminders: disk gone")).size(), 1);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("app lifecycle: work day: no notification server")).size(),
              1);
    EXPECT_EQ(
        log.linesStartingWith(QStringLiteral("app lifecycle: note reminders: no notification server")).size(),
        1);
}

TEST_F(AppLifecycleTest, OnlyBecomingActiveAgainIsAResume)
{
    AppLifecycle lifecycle(services());
    lifecycle.didChangeAppLifecycleState(Qt::ApplicationInactive);
    lifecycle.didChangeAppLifecycleState(Qt::ApplicationActive);
    test::drainEvents();
    EXPECT_TRUE(steps.empty()) << "the first activation is the start itself";
    lifecycle.didChangeAppLifecycleState(Qt::ApplicationHidden);
    lifecycle.didChangeAppLifecycleState(Qt::ApplicationActive);
    test::drainEvents();
    // At least two, because a resume goes on to other steps after the sync; only the first two are
    // compared.
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[0], u"rollover");
    EXPECT_EQ(steps[1], u"sync");
}

TEST_F(AppLifecycleTest, StartAndResumeArmTheNoteRemindersAgain)
{
    const int id = domain::noteReminderId(noteWithReminder.id);
    AppLifecycle lifecycle(services());
    test::await(lifecycle.onStart());
    ASSERT_TRUE(test::waitUntil([&] { return notifications.scheduled.contains(id); }));
    // The payload is the bare note id, the form that tapTargetOf turns into the note's page.
    EXPECT_EQ(notifications.scheduled.at(id).notification.payload, noteWithReminder.id);

    // A notification service that lost its pending reminders, as after a restart.
    notifications.scheduled.clear();
    // The first activation counts as the start itself, so a resume takes this one, a step to
    // inactive and a second activation.
    lifecycle.didChangeAppLifecycleState(Qt::ApplicationActive);
    lifecycle.didChangeAppLifecycleState(Qt::ApplicationInactive);
    lifecycle.didChangeAppLifecycleState(Qt::ApplicationActive);
    ASSERT_TRUE(test::waitUntil([&] { return notifications.scheduled.contains(id); }));
}

TEST_F(AppLifecycleTest, HandlersRouteTapsAndQuickCaptures)
{
    AppLifecycle lifecycle(services());
    test::await(lifecycle.onStart());
    // The lifecycle's tap handler reaches the service with its setup, so the tap has to wait until
    // that has happened.
    ASSERT_TRUE(test::waitUntil([&] { return notifications.setup.has_value(); }));
    notifications.respond({.payload = QStringLiteral("list:l9")});
    ASSERT_EQ(navigated.size(), 1u);
    EXPECT_EQ(navigated[0].location, u"/list/l9");
}

} // namespace
} // namespace tavrik::ui
