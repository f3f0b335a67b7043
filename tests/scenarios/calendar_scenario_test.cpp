/*
 * Drives the app from sign-in through the Today and Calendar tabs with mouse and keyboard, and
 * checks that the calendar's counts and lists agree with what was added and ticked in either tab.
 * The home screen's main section supplies the add field and the ids of today's tasks; the calendar
 * side is read through the grid's cells and the day section's two lists. Changes arrive
 * asynchronously, so steps wait for a count or a title before later ones build on it.
 */
#include "scenario_fixture.h"

#include "features/calendar/calendar_day_section.h"
#include "features/calendar/calendar_screen.h"
#include "features/calendar/day_cell.h"
#include "features/calendar/month_grid.h"
#include "features/home/home_screen.h"
#include "features/home/main_section.h"
#include "features/shell/shell_tabs.h"
#include "features/tasks/quick_add.h"
#include "features/tasks/task_list_model.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"

namespace tavrik::ui {
namespace {

class CalendarScenarioTest : public ScenarioFixture {
protected:
    void startSignedInAtHome()
    {
        startAsMain();
        root->resize(1280, 900);
        ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
        ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
        // The lambda stores the screen in home while it polls. mainSection() dereferences home, so
        // the && has to test it first.
        ASSERT_TRUE(
            test::waitUntil([&] { return (home = shownWidget<HomeScreen>()) && mainSection().addField(); }));
    }
    MainSection& mainSection() { return *home->mainSection(); }
    QDate today() { return appServices->clock().now().date(); }

    // Returns once the task is in the main section's list, so a caller may dereference
    // idOnToday(title) afterwards. Titles must differ within a test: with a repeated one the wait
    // would end at once on the earlier task.
    void addForToday(const QString& title)
    {
        QLineEdit* field = mainSection().addField();
        ASSERT_TRUE(click(field));
        QTest::keyClicks(field, title);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return idOnToday(title).has_value(); })) << title.toStdString();
    }
    std::optional<QString> idOnToday(const QString& title)
    {
        for (const db::Task& task : mainSection().controller().tasks())
            if (task.title == title)
                return task.id;
        return std::nullopt;
    }

    CalendarScreen* calendar() { return shownWidget<CalendarScreen>(); }
    // While the calendar is out of view or the day has no cell, a default cell comes back instead
    // of a null dereference, so the waits can poll this freely.
    CalendarCell cell(const QDate& day)
    {
        DayCell* found = calendar() ? calendar()->grid()->cellOf(day) : nullptr;
        return found ? found->cell() : CalendarCell{};
    }
    // A missing or hidden list gives no titles, the same as an empty one, so a match with expected
    // titles also proves that the list is visible.
    QStringList shownTitles(TaskListView* list)
    {
        QStringList titles;
        if (list && list->isVisible()) {
            for (const db::Task& task : list->controller().tasks())
                titles << task.title;
        }
        return titles;
    }
    ::testing::AssertionResult tick(TaskListView* list, const QString& taskId)
    {
        if (!list)
            return ::testing::AssertionFailure() << "no list";
        TaskRowsView* rows = list->rows();
        // The result of the wait is not used: the rectangle is read again below, and an empty one
        // becomes the failure message.
        test::waitUntil([&] { return !rows->partRect(taskId, TaskRowPart::checkBox).isEmpty(); });
        const QRect box = rows->partRect(taskId, TaskRowPart::checkBox);
        if (box.isEmpty())
            return ::testing::AssertionFailure() << "the check box is not shown";
        return click(rows->viewport(), box.center());
    }

    QPointer<HomeScreen> home;
};

// Tasks planned and ticked with the calendar in view and out of it: the calendar shows each day's counts
// and tasks as the store holds them, and while another tab is shown it reads nothing.
TEST_F(CalendarScenarioTest, PlannedAndTickedTasksShowOnTheirDaysWhetherTheCalendarWasShownOrNot)
{
    ASSERT_NO_FATAL_FAILURE(startSignedInAtHome());
    ASSERT_NO_FATAL_FAILURE(addForToday(QStringLiteral("Call Sam")));
    ASSERT_NO_FATAL_FAILURE(addForToday(QStringLiteral("Pay rent")));
    const QDate tomorrow = today().addDays(1);

    ASSERT_TRUE(chooseTab(tabs::calendar));
    CalendarScreen* screen = calendar();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return cell(today()).open == 2; }));
    CalendarDaySection* day = screen->daySection();
    EXPECT_EQ(shownTitles(day->openList()), (QStringList{"Call Sam", "Pay rent"}));

    // Planned for tomorrow from the calendar's own add field.
    QTest::mouseClick(screen->grid()->cellOf(tomorrow), Qt::LeftButton);
    ASSERT_TRUE(click(day->addButton()));
    QTest::keyClicks(day->quickAdd()->field(), QStringLiteral("Water the plants"));
    QTest::keyClick(day->quickAdd()->field(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return cell(tomorrow).open == 1; }));
    EXPECT_EQ(shownTitles(day->openList()), QStringList{"Water the plants"});

    // Ticked in the calendar's list of today.
    QTest::mouseClick(screen->grid()->cellOf(today()), Qt::LeftButton);
    ASSERT_TRUE(tick(day->openList(), *idOnToday(QStringLiteral("Call Sam"))));
    ASSERT_TRUE(test::waitUntil([&] { return cell(today()).done == 1 && cell(today()).open == 1; }));
    EXPECT_EQ(shownTitles(day->openList()), QStringList{"Pay rent"});
    EXPECT_EQ(shownTitles(day->doneList()), QStringList{"Call Sam"});

    // Out of view, the calendar follows nothing while today's tasks are ticked and added.
    ASSERT_TRUE(chooseTab(tabs::today));
    const qint64 placed = screen->controller().placedTasks();
    ASSERT_TRUE(tick(mainSection().listView(), *idOnToday(QStringLiteral("Pay rent"))));
    ASSERT_NO_FATAL_FAILURE(addForToday(QStringLiteral("Buy bread")));
    // Lets queued updates be delivered first; without this the count could match merely because
    // nothing had been handled yet.
    test::drainEvents();
    EXPECT_EQ(screen->controller().placedTasks(), placed);

    ASSERT_TRUE(chooseTab(tabs::calendar));
    // Call Sam, ticked in the calendar, and Pay rent, ticked on Today, make two done; Buy bread
    // alone is open. The day section still shows today, the last cell clicked, so its lists are
    // read without another click.
    ASSERT_TRUE(test::waitUntil([&] { return cell(today()).done == 2 && cell(today()).open == 1; }));
    EXPECT_EQ(cell(tomorrow).open, 1);
    EXPECT_EQ(shownTitles(day->openList()), QStringList{"Buy bread"});
    EXPECT_EQ(shownTitles(day->doneList()), (QStringList{"Call Sam", "Pay rent"}));
}

} // namespace
} // namespace tavrik::ui
