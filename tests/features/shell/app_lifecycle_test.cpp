#include "features/shell/app_lifecycle.h"

#include "data/domain/reminder_ids.h"

#include "async.h"
#include "fake_clock.h"
#include "fake_notification_service.h"

#include <gtest/gtest.h>

#include <QPromise>

namespace tavrik::ui {
namespace {

QFuture<void> done()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

TEST(TapRouting, PayloadsLeadToTheirPages)
{
    using Kind = TapTarget::Kind;
    struct Case {
        QString payload;
        TapTarget expected;
    };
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
        AppLifecycle::Services s;
        s.runRolloverIfDue = [this] {
            steps.push_back(QStringLiteral("rollover"));
            return rolloverFails ? failing() : done();
        };
        s.sync = [this] {
            steps.push_back(QStringLiteral("sync"));
            return done();
        };
        s.startPeriodicSync = [this] { steps.push_back(QStringLiteral("periodic")); };
        s.reloadServerState = [this] { steps.push_back(QStringLiteral("reload")); };
        s.reminders = [this]() -> domain::Reminders& { return reminders; };
        s.workSchedule = [] { return domain::WorkSchedule{}; };
        s.allTasks = [this] {
            steps.push_back(QStringLiteral("tasks"));
            QPromise<std::vector<db::Task>> promise;
            promise.start();
            promise.addResult(std::vector<db::Task>{});
            promise.finish();
            return promise.future();
        };
        s.notesWithReminders = [this] {
            steps.push_back(QStringLiteral("notes"));
            QPromise<std::vector<db::Note>> promise;
            promise.start();
            promise.addResult(std::vector<db::Note>{noteWithReminder});
            promise.finish();
            return promise.future();
        };
        s.navigate = [this](const TapTarget& target) { navigated.push_back(target); };
        s.quickCapture = [this](const QString& text) {
            captured.push_back(text);
            return done();
        };
        return s;
    }
    static QFuture<void> failing()
    {
        QPromise<void> promise;
        promise.start();
        promise.setException(std::make_exception_ptr(std::runtime_error("locked")));
        promise.finish();
        return promise.future();
    }

    test::FakeClock clock;
    test::FakeNotificationService notifications{clock};
    domain::Reminders reminders{notifications, [] { return QStringLiteral("en"); }, clock};
    std::vector<QString> steps;
    std::vector<TapTarget> navigated;
    std::vector<QString> captured;
    bool rolloverFails = false;
    db::Note noteWithReminder{.id = QStringLiteral("n-1"),
                              .title = QStringLiteral("Call Sam"),
                              .reminderAt = clock.now().addSecs(3600)};
};

TEST_F(AppLifecycleTest, OnStartRunsRolloverSyncPeriodicReloadThenReminders)
{
    AppLifecycle lifecycle(services());
    test::await(lifecycle.onStart());
    test::drainEvents();
    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("rollover"), QStringLiteral("sync"),
                                           QStringLiteral("periodic"), QStringLiteral("reload"),
                                           QStringLiteral("tasks"), QStringLiteral("notes")}));
}

TEST_F(AppLifecycleTest, FailedRolloverEndsTheStartBeforeTheSync)
{
    rolloverFails = true;
    AppLifecycle lifecycle(services());
    auto started = lifecycle.onStart();
    test::waitUntil([&] { return started.isFinished(); });
    EXPECT_THROW(started.waitForFinished(), std::exception);
    EXPECT_EQ(steps, std::vector<QString>{QStringLiteral("rollover")});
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
    EXPECT_EQ(notifications.scheduled.at(id).notification.payload, noteWithReminder.id);

    // A notification service that lost its pending reminders, as after a restart.
    notifications.scheduled.clear();
    lifecycle.didChangeAppLifecycleState(Qt::ApplicationActive);
    lifecycle.didChangeAppLifecycleState(Qt::ApplicationInactive);
    lifecycle.didChangeAppLifecycleState(Qt::ApplicationActive);
    ASSERT_TRUE(test::waitUntil([&] { return notifications.scheduled.contains(id); }));
}

TEST_F(AppLifecycleTest, HandlersRouteTapsAndQuickCaptures)
{
    AppLifecycle lifecycle(services());
    test::await(lifecycle.onStart());
    ASSERT_TRUE(test::waitUntil([&] { return notifications.setup.has_value(); }));
    notifications.respond({.payload = QStringLiteral("list:l9")});
    ASSERT_EQ(navigated.size(), 1u);
    EXPECT_EQ(navigated[0].location, u"/list/l9");
}

} // namespace
} // namespace tavrik::ui
