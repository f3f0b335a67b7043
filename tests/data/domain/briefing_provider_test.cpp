/*
 * Follows a briefing from stored tasks to the notification scheduled for a workday. A test writes
 * through the repository and hands the provider fresh day states; the provider computes
 * asynchronously, announces the value, and has the notifier start a timer. When that timer fires,
 * the reminders schedule their notifications with a fake service, where the test reads them.
 * Timers run on virtual time and move only through advanceTimers, while computations finish in the
 * real event loop and have to be waited for.
 */
#include "data/domain/briefing_provider.h"
#include "data/repository/task_digests.h"

#include "day_fixture.h"
#include "fake_notification_service.h"
#include "fake_timers.h"

#include <QSignalSpy>

namespace tavrik::domain {
namespace {

using namespace std::chrono_literals;

constexpr int mondayBriefing = 900001;

class BriefingProviderTest : public test::DayTest {
protected:
    // A default schedule is disabled and would start no timer, so it is switched on before a test
    // makes its provider.
    BriefingProviderTest() { settings.setWorkSchedule(WorkSchedule{}.copyWith({.enabled = true})); }

    // A provider given the day states of the tasks, and given them again after each write of the test, as
    // the home gives it those it follows.
    std::unique_ptr<BriefingProvider> makeProvider()
    {
        auto provider = std::make_unique<BriefingProvider>(repository, settings, reminders, notifier);
        m_followed = provider.get();
        giveTaskStates();
        return provider;
    }
    void giveTaskStates()
    {
        // Without a provider there is nobody to tell, so tasks can also be added before one is
        // made.
        if (m_followed)
            m_followed->setTaskStates(std::make_shared<const repo::TaskDayStates>(
                store.sync([](sql::Connection& c) { return repo::readTaskDayStates(c); })));
    }
    // Waits for a computation that satisfies the condition and returns it.
    BriefingData awaitValue(BriefingProvider& provider,
                            const std::function<bool(const BriefingData&)>& condition)
    {
        // A timeout is recorded as a failure but does not end the test, so an empty briefing
        // stands in for the missing value.
        EXPECT_TRUE(test::waitUntil([&] { return provider.value() && condition(*provider.value()); }));
        return provider.value().value_or(BriefingData{});
    }
    void addDueTask(const QString& title)
    {
        // The write must be finished before the states are read, or they would lack the new task.
        wait(repository.createTask(mainList.id, title, {.scheduledDate = this->today()}));
        giveTaskStates();
    }
    // Moves the virtual timers and lets the reminders finish what the timer started.
    void advanceTimers(std::chrono::milliseconds span)
    {
        timers.advance(span);
        test::drainEvents();
    }

    Settings settings;
    test::FakeNotificationService service{clock};
    QString language = QStringLiteral("en");
    // The language is looked up through the lambda at each call, so a test can change it after
    // construction.
    Reminders reminders{service, [this] { return language; }, clock};
    test::FakeTimerFactory timers;
    // Belongs to the fixture and not to the provider, so a running timer survives the provider's
    // end.
    BriefingNotifier notifier{timers};
    db::TaskList mainList = putList(QStringLiteral("Today"), true);
    // Gives the personal space a main list of its own with no tasks, so a switch to it ends in a
    // quiet briefing.
    db::TaskList personalToday = putList(QStringLiteral("Heute"), true, QStringLiteral("personal"));

private:
    // Does not own the provider and is not reset with it: once a test has destroyed the provider,
    // it must add no more tasks through addDueTask.
    BriefingProvider* m_followed = nullptr;
};

TEST_F(BriefingProviderTest, ComputesAgainWhenTheTasksStatesProjectsOrTheSpaceChange)
{
    const auto provider = makeProvider();
    QSignalSpy changes(provider.get(), &BriefingProvider::changed);
    // The condition accepts the first value that arrives.
    EXPECT_TRUE(awaitValue(*provider, [](const BriefingData&) { return true; }).isQuiet());

    addDueTask(QStringLiteral("Call the bank"));
    EXPECT_EQ(awaitValue(*provider, [](const BriefingData& d) { return d.dueCount == 1; }).dueCount, 1);

    wait(repository.createProject(QStringLiteral("Garden"), std::nullopt, QString(), false));
    giveTaskStates();
    // The project's change of tables and its tasks' states each compute again, in either order.
    const BriefingData withProject = awaitValue(
        *provider, [](const BriefingData& d) { return !d.staleProjectNames.isEmpty() && d.dueCount == 2; });
    EXPECT_EQ(withProject.staleProjectNames, QStringList{"Garden"});
    EXPECT_EQ(withProject.dueCount, 2) << "the project's Update item is due today";

    // As the settings setter does: the holder first, then the repository's space.
    settings.setActiveSpace(QStringLiteral("personal"));
    wait(repository.setActiveSpace(QStringLiteral("personal")));
    EXPECT_TRUE(awaitValue(*provider, [](const BriefingData& d) { return d.dueCount == 0; }).isQuiet());
    // The start, the task, the project and the space make four computations. The project may cause
    // two, hence at least four.
    ASSERT_GE(changes.count(), 4);
    EXPECT_EQ(changes.last().first().value<BriefingData>(), *provider->value());
}

TEST_F(BriefingProviderTest, ReArmsTheWorkdayNotificationTwoSecondsAfterTheLastComputation)
{
    const auto provider = makeProvider();
    awaitValue(*provider, [](const BriefingData&) { return true; });
    EXPECT_EQ(timers.activeCount(), 1);

    // The first timer now has 500 ms left. If later computations did not restart it, it would fire
    // within the next step.
    advanceTimers(1500ms);
    addDueTask(QStringLiteral("Call the bank"));
    awaitValue(*provider, [](const BriefingData& d) { return d.dueCount == 1; });
    addDueTask(QStringLiteral("Pay rent"));
    awaitValue(*provider, [](const BriefingData& d) { return d.dueCount == 2; });
    EXPECT_EQ(timers.activeCount(), 1);

    // One millisecond short of two seconds after the last computation, nothing may be scheduled;
    // the step of 1 ms below completes the 2000.
    advanceTimers(1999ms);
    EXPECT_TRUE(service.scheduled.empty());
    advanceTimers(1ms);
    ASSERT_TRUE(test::waitUntil([&] { return service.scheduled.contains(mondayBriefing); }));
    const notify::Notification& monday = service.scheduled.at(mondayBriefing).notification;
    EXPECT_EQ(monday.title, QStringLiteral("Morning briefing"));
    // Both tasks are counted, so the text comes from the last computation, not from the one that
    // first started the timer.
    EXPECT_EQ(monday.body, QStringLiteral("2 tasks due today"));
    EXPECT_EQ(monday.payload, QStringLiteral("workday"));
    EXPECT_EQ(service.scheduled.size(), 5u);
    EXPECT_EQ(timers.activeCount(), 0);
}

TEST_F(BriefingProviderTest, TheNotificationTakesTheInterfaceLanguageWhenItFires)
{
    const auto provider = makeProvider();
    addDueTask(QStringLiteral("Call the bank"));
    addDueTask(QStringLiteral("Pay rent"));
    awaitValue(*provider, [](const BriefingData& d) { return d.dueCount == 2; });

    // Changed after the briefing is computed but before the timer fires, so text prepared earlier
    // would still be English.
    language = QStringLiteral("ar");
    advanceTimers(2s);
    ASSERT_TRUE(test::waitUntil([&] { return service.scheduled.contains(mondayBriefing); }));
    const notify::Notification& monday = service.scheduled.at(mondayBriefing).notification;
    EXPECT_EQ(monday.title, QStringLiteral("ملخص الصباح"));
    EXPECT_EQ(monday.body, QStringLiteral("مهمتان مستحقتان اليوم"));
}

TEST_F(BriefingProviderTest, ADisabledScheduleStartsNoTimer)
{
    // Has to come before makeProvider, whose first computation would otherwise start a timer.
    settings.setWorkSchedule(WorkSchedule{});
    const auto provider = makeProvider();
    addDueTask(QStringLiteral("Call the bank"));
    awaitValue(*provider, [](const BriefingData& d) { return d.dueCount == 1; });
    EXPECT_EQ(timers.activeCount(), 0);
    advanceTimers(10s);
    EXPECT_TRUE(service.scheduled.empty());
    // A disabled schedule does not even cancel earlier notifications from here.
    EXPECT_TRUE(service.cancelled.empty());
}

TEST_F(BriefingProviderTest, TheTimerOutlivesTheBriefing)
{
    auto provider = makeProvider();
    addDueTask(QStringLiteral("Call the bank"));
    awaitValue(*provider, [](const BriefingData& d) { return d.dueCount == 1; });
    // The two seconds are still running here, so the notifier must keep its own hold on the data
    // it needs.
    provider.reset();

    advanceTimers(2s);
    ASSERT_TRUE(test::waitUntil([&] { return service.scheduled.contains(mondayBriefing); }));
    EXPECT_EQ(service.scheduled.at(mondayBriefing).notification.body, QStringLiteral("1 task due today"));
}

} // namespace
} // namespace tavrik::domain
