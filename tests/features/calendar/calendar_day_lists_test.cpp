#include "planning_fixture.h"

#include "features/calendar/calendar_day_section.h"
#include "features/calendar/calendar_screen.h"
#include "features/calendar/day_cell.h"
#include "features/calendar/month_grid.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"

#include <algorithm>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

// The selected day's lists under the month grid over a long day and changes of other days.
class CalendarDayListsTest : public test::PlanningFixture<CalendarScreen> {
protected:
    CalendarPageController& controller() { return screen->controller(); }
    CalendarDaySection& day() { return *screen->daySection(); }
    int openOn(const QDate& date)
    {
        DayCell* found = screen->grid()->cellOf(date);
        return found ? found->cell().open : 0;
    }
    void settle(const std::function<bool()>& shown)
    {
        ASSERT_TRUE(waitUntil(shown));
        drainEvents();
    }
    static QDate december(int day) { return QDate(2026, 12, day); }
};

// The page shows a few rows of a long day: those are measured when it takes them, the others a slice a
// turn, and the list's height follows until every row is measured.
TEST_F(CalendarDayListsTest, ALongDayMeasuresTheRowsOutOfSightASliceATurn)
{
    const db::TaskList main = makeMainList();
    open(true);
    settle([&] { return day().openList() != nullptr; });
    TaskRowsView* rows = day().openList()->rows();
    constexpr int slice = 20;
    std::vector<int> unmeasuredAtSlices;
    rows->setSliceGoesOn([&](int measured) {
        if (measured == 1)
            unmeasuredAtSlices.push_back(rows->unmeasuredRowCount() + 1);
        return measured < slice;
    });

    window.hide();
    drainEvents();
    constexpr int count = 300;
    for (int n = 0; n < count; ++n)
        makeScheduled(main.id, QStringLiteral("Task %1").arg(n), december(14));
    window.show();
    settle([&] { return rows->model()->rowCount() >= count && rows->unmeasuredRowCount() == 0; });

    ASSERT_FALSE(unmeasuredAtSlices.empty());
    EXPECT_GT(unmeasuredAtSlices.front(), count - 50);
    EXPECT_GE(int(unmeasuredAtSlices.size()), count / slice - 5);
    EXPECT_EQ(rows->height(), 2 * rows->frameWidth() + rows->contentHeight());
}

// The lists are rebuilt only when the selected day's tasks change, however the other days change.
TEST_F(CalendarDayListsTest, AChangeOfAnotherDayLeavesTheSelectedDaysListsAlone)
{
    const db::TaskList main = makeMainList();
    const db::Task call = makeScheduled(main.id, QStringLiteral("Call the bank"), december(14));
    makeScheduled(main.id, QStringLiteral("Water the plants"), december(14));
    const db::Task rent = makeScheduled(main.id, QStringLiteral("Pay rent"), december(20));
    open(true);
    settle([&] { return openOn(december(14)) == 2 && day().openList() && day().openList()->isVisible(); });
    const TaskListController& shown = day().openList()->controller();
    const db::Task* first = &shown.tasks()[0];
    const quint64 revision = controller().selectedRevision();

    // A tick replaces the task where it stands: only its own day moves on.
    await(repository().toggleTask(rent));
    settle([&] { return openOn(december(20)) == 0; });
    EXPECT_EQ(controller().selectedRevision(), revision);
    EXPECT_EQ(&shown.tasks()[0], first);

    // A new task moves every day on; the selected day's tasks are as they were.
    makeScheduled(main.id, QStringLiteral("Book flights"), december(21));
    settle([&] { return openOn(december(21)) == 1; });
    EXPECT_GT(controller().selectedRevision(), revision);
    EXPECT_EQ(&shown.tasks()[0], first);

    const quint64 beforeRename = controller().selectedRevision();
    await(repository().updateTask(call, {.title = QStringLiteral("Call the bank again")}));
    settle([&] {
        return std::any_of(shown.tasks().begin(), shown.tasks().end(), [](const db::Task& task) {
            return task.title == QStringLiteral("Call the bank again");
        });
    });
    EXPECT_GT(controller().selectedRevision(), beforeRename);
}

} // namespace
} // namespace tavrik::ui
