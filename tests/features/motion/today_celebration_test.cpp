/*
 * Runs the celebration wrapper around a plain button and checks when ticking tasks sets off a
 * burst, what the burst says and when it ends. Each test makes its lists and tasks first and then
 * calls wrap, which waits for the first snapshot; toggle writes a tick and returns once the
 * wrapper could see it. Two kinds of time are moved by hand: timers drives the animation, and
 * clock decides how long ago a list was last celebrated.
 */
#include "../shared/motion_fakes.h"

#include "../shell/shell_fixture.h"

#include "features/motion/confetti_burst.h"
#include "features/motion/today_celebration.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tavrik;
using namespace std::chrono_literals;

namespace {

class TodayCelebrationTest : public ::testing::Test, public test::ShellFixture {
protected:
    TodayCelebrationTest()
        : ShellFixture({.virtualClock = true})
    {
    }

    repo::Repository& repository() { return appServices->repositoryProvider.read(); }

    db::TaskList list(const QString& name, bool main = false)
    {
        // A list is created as an ordinary one and made a main list by a second write.
        db::TaskList made = test::await(repository().createList(name));
        if (main) {
            made.isMain = true;
            test::await(repository().updateList(made));
        }
        return made;
    }

    db::Task addTask(const db::TaskList& list, const QString& title)
    {
        return test::await(repository().createTask(list.id, title));
    }

    std::unique_ptr<ui::TodayCelebration> wrap(bool withMessages)
    {
        // The wrapper shows this button as its content; the tests keep the pointer to check that
        // it stays in place and receives clicks.
        button = new QPushButton(QStringLiteral("Below"));
        auto wrapper = std::make_unique<ui::TodayCelebration>(*appServices, button, withMessages);
        wrapper->resize(600, 400);
        wrapper->show();
        // The first snapshot is what later ones are compared with: a change it already holds is no
        // completion.
        EXPECT_TRUE(test::waitUntil([&] {
            return appServices->allTasksProvider.value().data.has_value() &&
                   bool(appServices->todaySnapshotProvider().value().data);
        }));
        return wrapper;
    }

    // Ticks or unticks the task and lets the wrapper see the change and read the setting.
    db::Task toggle(db::Task task)
    {
        // The stored task is flipped first and the local copy after it, so task then holds the
        // state to wait for. The copy is returned, and the next toggle has to start from it, as in
        // toggle(toggle(milk)).
        test::await(repository().toggleTask(task));
        task.done = !task.done;
        EXPECT_TRUE(test::waitUntil([&] {
            const auto& tasks = appServices->allTasksProvider.value().data;
            return tasks && std::any_of(tasks->begin(), tasks->end(), [&](const db::Task& t) {
                       return t.id == task.id && t.done == task.done;
                   });
        }));
        // The wrapper follows the day-state snapshot, read apart from the tasks above: it has seen the change
        // once the snapshot holds it.
        EXPECT_TRUE(test::waitUntil([&] { return snapshotSays(task); }));
        // Lets the work queued by the new snapshot run, so that a burst is there when the caller
        // looks for it.
        test::drainEvents();
        return task;
    }

    bool snapshotSays(const db::Task& task)
    {
        const auto& snapshot = appServices->todaySnapshotProvider().value().data;
        // There is no entry to look at before the snapshot is loaded, or while it does not know
        // the list; both count as not seen yet.
        const repo::ListDayStates* states = snapshot ? snapshot->tasks.list(task.listId) : nullptr;
        if (!states)
            return false;
        const std::string id = task.id.toStdString();
        // A list's states are split into pieces, so the id is searched for in each of them in
        // turn.
        for (const auto& piece : states->pieces())
            for (std::size_t i = 0; i < piece->size(); ++i)
                if (piece->id(i) == id)
                    return piece->state(i).done == task.done;
        return false;
    }

    QPushButton* button = nullptr;
    // Built on the timers of the base class, which exist before the members do.
    test::VirtualMotion motion{timers};
};

TEST_F(TodayCelebrationTest, TickingTheLastOpenTaskSetsOffOneBurstThatEndsBy3Point2Seconds)
{
    const db::TaskList groceries = list(QStringLiteral("Groceries"));
    const db::Task milk = addTask(groceries, QStringLiteral("Milk"));
    const db::Task bread = addTask(groceries, QStringLiteral("Bread"));
    auto wrapper = wrap(true);

    // Bread is still open, so this tick completes nothing.
    toggle(milk);
    EXPECT_EQ(wrapper->burst(), nullptr);
    toggle(bread);
    ui::ConfettiBurst* burst = wrapper->burst();
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(wrapper->burstNumber(), 1);
    EXPECT_EQ(burst->message(), QStringLiteral("All done on “Groceries”!"));
    EXPECT_EQ(burst->pieces().size(), 160u);
    EXPECT_EQ(burst->geometry(), wrapper->rect());

    // The animation has reached its last moment but is not finished. The burst goes only with the
    // next step of the timers, and burst must not be used after that.
    timers.advance(3200ms);
    EXPECT_NEAR(burst->time(), 3.2, 0.02);
    EXPECT_FALSE(burst->isFinished());
    timers.advance(100ms);
    test::drainEvents();
    EXPECT_EQ(wrapper->burst(), nullptr);
    EXPECT_EQ(wrapper->content(), button);
}

TEST_F(TodayCelebrationTest, TheSameListCelebratesAgainOnlyAfter8Seconds)
{
    const db::TaskList groceries = list(QStringLiteral("Groceries"));
    db::Task milk = addTask(groceries, QStringLiteral("Milk"));
    auto wrapper = wrap(true);

    milk = toggle(milk);
    EXPECT_EQ(wrapper->burstNumber(), 1);
    // Only the clock moves; the animation timers stand still.
    clock.advanceSecs(7);
    // Unticked and ticked again 7 seconds after the first burst: the list is complete once more,
    // but too soon.
    milk = toggle(toggle(milk));
    EXPECT_EQ(wrapper->burstNumber(), 1);
    // Now 7 + 1 = 8 seconds since the first burst, which is enough. The completion passed over a
    // second ago did not start the wait anew.
    clock.advanceSecs(1);
    milk = toggle(toggle(milk));
    EXPECT_EQ(wrapper->burstNumber(), 2);
    EXPECT_NE(wrapper->burst(), nullptr);
}

TEST_F(TodayCelebrationTest, AMainListSaysAllDoneForToday)
{
    const db::TaskList today = list(QStringLiteral("Today"), true);
    const db::Task task = addTask(today, QStringLiteral("Call Ana"));
    auto wrapper = wrap(true);
    toggle(task);
    ASSERT_NE(wrapper->burst(), nullptr);
    EXPECT_EQ(wrapper->burst()->message(), QStringLiteral("All done for today!"));
}

TEST_F(TodayCelebrationTest, TheSettingIsReadAtEveryCompletion)
{
    const db::TaskList groceries = list(QStringLiteral("Groceries"));
    db::Task milk = addTask(groceries, QStringLiteral("Milk"));
    auto wrapper = wrap(true);

    // Written after the wrapper was made, so a value read only at its creation would miss it.
    test::await(
        appServices->databaseProvider.read().setValue(QStringLiteral("celebrations"), QStringLiteral("0")));
    milk = toggle(milk);
    EXPECT_EQ(wrapper->burstNumber(), 0);
    EXPECT_EQ(wrapper->burst(), nullptr);

    // Only "0" is shown to turn the celebration off; another text such as "no" leaves it on. The
    // clock has not moved, so the completion without a burst did not start the 8 seconds either.
    test::await(
        appServices->databaseProvider.read().setValue(QStringLiteral("celebrations"), QStringLiteral("no")));
    toggle(toggle(milk));
    EXPECT_EQ(wrapper->burstNumber(), 1);
}

TEST_F(TodayCelebrationTest, OtherWindowsShowConfettiWithoutTheCard)
{
    const db::Task task = addTask(list(QStringLiteral("Groceries")), QStringLiteral("Milk"));
    auto wrapper = wrap(false);
    toggle(task);
    ASSERT_NE(wrapper->burst(), nullptr);
    // No message means no card, while the burst itself is there.
    EXPECT_FALSE(wrapper->burst()->message());
}

TEST_F(TodayCelebrationTest, UnderReducedAnimationTheBurstEndsAtOnce)
{
    // Set before the wrapper is made and the task is ticked.
    motion.reduced.set(true);
    const db::Task task = addTask(list(QStringLiteral("Groceries")), QStringLiteral("Milk"));
    auto wrapper = wrap(true);
    toggle(task);
    test::drainEvents();
    // The burst is counted although it is gone at once, and it leaves no timer running.
    EXPECT_EQ(wrapper->burstNumber(), 1);
    EXPECT_EQ(wrapper->burst(), nullptr);
    EXPECT_EQ(timers.activeCount(), 0);
}

TEST_F(TodayCelebrationTest, ClicksPassThroughTheConfettiAndAListDoneAtTheStartIsNotCelebrated)
{
    const db::TaskList groceries = list(QStringLiteral("Groceries"));
    const db::Task milk = addTask(groceries, QStringLiteral("Milk"));
    // Ticked before wrap, so the first snapshot holds Groceries as done already and there is no
    // change to celebrate.
    test::await(repository().toggleTask(milk));
    const db::Task bread = addTask(list(QStringLiteral("Bakery")), QStringLiteral("Bread"));
    auto wrapper = wrap(true);
    EXPECT_EQ(wrapper->burst(), nullptr);

    // Another list is completed, to have confetti lying over the button for the click.
    toggle(bread);
    ASSERT_NE(wrapper->burst(), nullptr);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // Half a second in, the confetti is still in full view.
    timers.advance(500ms);
    // Sent to the window, so that the application finds the widget under the pointer.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wrapper.get()));
    QTest::mouseClick(wrapper->windowHandle(), Qt::LeftButton, {}, wrapper->rect().center());
    EXPECT_EQ(clicks, 1);
}

} // namespace
