#include "planning_fixture.h"

#include "features/calendar/calendar_day_section.h"
#include "features/calendar/calendar_screen.h"
#include "features/calendar/day_cell.h"
#include "features/calendar/month_grid.h"
#include "features/tasks/task_list_view.h"

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

// What the calendar reads and moves after a change, counted in tasks put on their days.
class CalendarWorkTest : public test::PlanningFixture<CalendarScreen> {
protected:
    CalendarPageController& controller() { return screen->controller(); }
    CalendarDaySection& day() { return *screen->daySection(); }
    CalendarCell cell(const QDate& date)
    {
        DayCell* found = screen->grid()->cellOf(date);
        return found ? found->cell() : CalendarCell{};
    }
    void settle(const std::function<bool()>& shown)
    {
        ASSERT_TRUE(waitUntil(shown));
        drainEvents();
    }
    QStringList titles(TaskListView* list)
    {
        QStringList result;
        if (list && list->isVisible()) {
            for (const db::Task& task : list->controller().tasks())
                result << task.title;
        }
        return result;
    }
    static QDate december(int day) { return QDate(2026, 12, day); }
};

// Ticks, renames and new days of tasks in view move those tasks alone; the days shown stay right.
TEST_F(CalendarWorkTest, AChangeOfOneTaskMovesThatTaskAlone)
{
    const db::TaskList main = makeMainList();
    const db::TaskList other = makeList(QStringLiteral("Errands"));
    std::vector<db::Task> tasks;
    for (int n = 0; n < 56; ++n)
        tasks.push_back(makeScheduled(main.id, QStringLiteral("Task %1").arg(n), december(1 + n % 28)));
    makeScheduled(main.id, QStringLiteral("Next year"), QDate(2027, 1, 20));
    makeScheduled(other.id, QStringLiteral("Elsewhere"), december(14));
    open(true);
    settle([&] { return cell(december(1)).open == 2 && cell(december(28)).open == 2; });
    // The shown month of the main list alone was read.
    EXPECT_EQ(controller().placedTasks(), 56);

    await(repository().toggleTask(tasks[14]));
    settle([&] { return cell(december(15)).done == 1; });
    EXPECT_EQ(cell(december(15)).open, 1);
    EXPECT_EQ(controller().placedTasks(), 57);

    await(repository().updateTask(tasks[3], {.title = QStringLiteral("Renamed")}));
    await(repository().updateTask(tasks[4], {.scheduledDate = std::optional(december(14).startOfDay())}));
    settle([&] { return cell(december(5)).open == 1; });
    EXPECT_EQ(cell(december(14)).open, 3);
    EXPECT_EQ(controller().placedTasks(), 59);
    EXPECT_EQ(titles(day().openList()), (QStringList{"Task 4", "Task 13", "Task 41"}));
    QTest::mouseClick(screen->grid()->cellOf(december(4)), Qt::LeftButton);
    EXPECT_EQ(titles(day().openList()), (QStringList{"Renamed", "Task 31"}));
    QTest::mouseClick(screen->grid()->cellOf(december(15)), Qt::LeftButton);
    EXPECT_EQ(titles(day().openList()), QStringList{"Task 42"});
    EXPECT_EQ(titles(day().doneList()), QStringList{"Task 14"});
}

// Hidden, the calendar follows no change and holds no task; shown again, it reads what changed meanwhile.
// Another month is read as it comes into view.
TEST_F(CalendarWorkTest, AHiddenCalendarDoesNoWorkAndCatchesUpWhenShown)
{
    const db::TaskList main = makeMainList();
    const db::Task call = makeScheduled(main.id, QStringLiteral("Call the bank"), december(14));
    open(true);
    settle([&] { return cell(december(14)).open == 1; });

    window.hide();
    drainEvents();
    const qint64 placed = controller().placedTasks();
    await(repository().toggleTask(call));
    makeScheduled(main.id, QStringLiteral("Pay rent"), december(20));
    makeScheduled(main.id, QStringLiteral("Book flights"), QDate(2027, 1, 5));
    drainEvents();
    EXPECT_EQ(controller().placedTasks(), placed);
    EXPECT_TRUE(controller().selectedDone().empty());

    window.show();
    settle([&] { return cell(december(14)).done == 1 && cell(december(20)).open == 1; });
    EXPECT_EQ(cell(december(14)).open, 0);
    EXPECT_EQ(titles(day().doneList()), QStringList{"Call the bank"});
    QTest::mouseClick(screen->nextButton(), Qt::LeftButton);
    settle([&] { return cell(QDate(2027, 1, 5)).open == 1; });
    // The selected day stays in view of the calendar's reads, though its cell is not shown.
    EXPECT_EQ(titles(day().doneList()), QStringList{"Call the bank"});
}

} // namespace
} // namespace tavrik::ui
