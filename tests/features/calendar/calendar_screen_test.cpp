/*
 * Drives a calendar screen with mouse clicks and key presses and reads the result back from its
 * widgets, its controller and the store. Tests that need rows put them in the store before opening
 * the screen, then settle until the cells, lists or controller have caught up, because reads reach
 * the screen asynchronously. After that the taps are checked at once. Expected titles and counts
 * rest on the fixture's date, 14 December 2026, which is both today and the first selected day.
 */
#include "planning_fixture.h"

#include "features/calendar/calendar_day_section.h"
#include "features/calendar/calendar_screen.h"
#include "features/calendar/day_cell.h"
#include "features/calendar/month_grid.h"
#include "features/tasks/quick_add.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_changes.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

class CalendarScreenTest : public test::PlanningFixture<CalendarScreen> {
protected:
    // Dereferences the screen, so it may be called only after open().
    CalendarDaySection& day() { return *screen->daySection(); }
    // Gives null when the day has no cell in the month on show, so a test that has paged away must
    // check the result before using it.
    DayCell* cell(int dayOfDecember) { return screen->grid()->cellOf(QDate(2026, 12, dayOfDecember)); }
    void tap(int dayOfDecember)
    {
        DayCell* target = cell(dayOfDecember);
        // A failed assertion leaves this helper but not the test that called it; the checks after
        // a failed tap still run, against the old selection.
        ASSERT_TRUE(target);
        QTest::mouseClick(target, Qt::LeftButton);
    }
    // Waits until the screen shows what the store holds.
    void settle(const std::function<bool()>& shown)
    {
        ASSERT_TRUE(waitUntil(shown));
        drainEvents();
    }
    // A list that has not been built counts as zero rows, which lets a settle condition poll it
    // from the start.
    int taskRows(TaskListView* list) { return list ? int(list->controller().tasks().size()) : 0; }
};

TEST_F(CalendarScreenTest, MonthButtonsMoveTheMonthAndTodayComesBack)
{
    open(true);
    EXPECT_EQ(screen->monthLabel()->text(), QStringLiteral("December 2026"));
    // 1 December 2026 is a Tuesday, so with weeks starting on Monday the grid opens on 30
    // November: 1 + 31 days need five weeks, 35 cells.
    EXPECT_EQ(screen->grid()->shownCells().size(), 35);
    QTest::mouseClick(screen->nextButton(), Qt::LeftButton);
    EXPECT_EQ(screen->monthLabel()->text(), QStringLiteral("January 2027"));
    QTest::mouseClick(screen->nextButton(), Qt::LeftButton);
    EXPECT_EQ(screen->monthLabel()->text(), QStringLiteral("February 2027"));
    // February 2027 starts on a Monday and has 28 days, so four weeks hold it exactly and no cell
    // of a neighbouring month is added.
    EXPECT_EQ(screen->grid()->shownCells().size(), 28);
    // The selected day stays, though its cell is out of view.
    EXPECT_EQ(day().title()->text(), QStringLiteral("Today"));

    // This is still 1 December, which the February grid does not contain.
    EXPECT_FALSE(cell(1));
    QTest::mouseClick(screen->todayButton(), Qt::LeftButton);
    EXPECT_EQ(screen->monthLabel()->text(), QStringLiteral("December 2026"));
    QTest::mouseClick(screen->previousButton(), Qt::LeftButton);
    EXPECT_EQ(screen->monthLabel()->text(), QStringLiteral("November 2026"));
    // Paging changes the month alone; the selection is still the day that the today button stands
    // for.
    EXPECT_EQ(screen->controller().selected(), QDate(2026, 12, 14));
    // As a tab it leads with the drawer's button, not with a way back.
    EXPECT_FALSE(screen->findChild<QToolButton*>(QStringLiteral("backButton")));
}

TEST_F(CalendarScreenTest, TappedDayShowsItsTasksAndArchive)
{
    const db::TaskList main = makeMainList();
    const db::TaskList other = makeList(QStringLiteral("Errands"));
    makeScheduled(main.id, QStringLiteral("Call the bank"), QDate(2026, 12, 16));
    // Same day as the bank call but on a list that is not the main one; the open count of 1 for
    // the 16th proves it is left out.
    makeScheduled(other.id, QStringLiteral("Not on the calendar"), QDate(2026, 12, 16));
    makeScheduled(main.id, QStringLiteral("Paid rent"), QDate(2026, 12, 10), true);
    makeArchived(QStringLiteral("Filed taxes"), QDateTime(QDate(2026, 12, 10), QTime(18, 0)),
                 QStringLiteral("Home"));
    // Has no list name, unlike the entry of the 10th, so that the row without a name label can be
    // checked below.
    makeArchived(QStringLiteral("Watered plants"), QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
    open(true);
    // The 10th reaches 2 by adding one done task and one archive entry.
    settle([&] { return cell(16)->cell().open == 1 && cell(10)->cell().done == 2; });
    EXPECT_EQ(cell(11)->cell(), (CalendarCell{QDate(2026, 12, 11), 0, 1}));
    // Keeps the widget pointers so that the end of the test can tell an update in place from a
    // rebuilt grid.
    QList<DayCell*> before = screen->grid()->shownCells();

    tap(16);
    EXPECT_EQ(day().title()->text(), QStringLiteral("Wednesday, December 16"));
    EXPECT_TRUE(day().addButton()->isVisible());
    ASSERT_TRUE(day().openList());
    EXPECT_TRUE(day().openList()->isVisible());
    EXPECT_EQ(taskRows(day().openList()), 1);
    EXPECT_EQ(day().openList()->controller().tasks().front().title, QStringLiteral("Call the bank"));
    EXPECT_FALSE(day().completedLabel()->isVisible());
    EXPECT_FALSE(day().emptyLine()->isVisible());

    tap(10);
    // The 10th lies before today, and a past day takes no new tasks.
    EXPECT_FALSE(day().addButton()->isVisible());
    EXPECT_FALSE(day().openList()->isVisible());
    EXPECT_TRUE(day().doneList()->isVisible());
    // The cell said 2, but this list holds just the done task; the archived entry is shown in rows
    // of its own.
    EXPECT_EQ(taskRows(day().doneList()), 1);
    EXPECT_TRUE(day().completedLabel()->isVisible());
    EXPECT_EQ(day().completedLabel()->text(), QStringLiteral("COMPLETED"));
    const auto archiveTitles = day().archiveRows()->findChildren<QLabel*>(QStringLiteral("archiveTitle"));
    ASSERT_EQ(archiveTitles.size(), 1);
    EXPECT_EQ(archiveTitles.first()->text(), QStringLiteral("Filed taxes"));
    EXPECT_EQ(day().archiveRows()->findChildren<QLabel*>(QStringLiteral("archiveListName")).size(), 1);

    tap(11);
    EXPECT_TRUE(day().findChildren<QLabel*>(QStringLiteral("archiveListName")).isEmpty());

    // The line for an empty day depends on which side of today it falls: the 9th is past, the 20th
    // is still to come.
    tap(9);
    EXPECT_TRUE(day().emptyLine()->isVisible());
    EXPECT_EQ(day().emptyLine()->text(), QStringLiteral("Nothing was done on this day."));
    tap(20);
    EXPECT_EQ(day().emptyLine()->text(), QStringLiteral("Nothing scheduled."));
    // The cells are the same widgets, updated in place.
    EXPECT_EQ(screen->grid()->shownCells(), before);
}

// The day's lists fit their rows, so the done tasks follow the open ones without a gap; the weekday
// names take the colours of a new theme.
TEST_F(CalendarScreenTest, TheDaysListsFitTheirRowsAndTheWeekdaysFollowTheTheme)
{
    const db::TaskList main = makeMainList();
    makeScheduled(main.id, QStringLiteral("Call the bank"), QDate(2026, 12, 14));
    makeScheduled(main.id, QStringLiteral("Paid rent"), QDate(2026, 12, 14), true);
    open(true);
    settle([&] { return taskRows(day().openList()) == 1 && taskRows(day().doneList()) == 1; });
    TaskRowsView* rows = day().openList()->rows();
    // With a single open task the view must be exactly as tall as row 0; spare height would show
    // as a gap above the done list.
    EXPECT_EQ(rows->height(), rows->visualRect(rows->model()->index(0, 0)).height());

    auto* weekday = screen->grid()->findChild<QLabel*>(QStringLiteral("weekdayLabel"));
    ASSERT_NE(weekday, nullptr);
    // Read before the switch, so that the last check proves the colour really changed and did not
    // merely match the new theme.
    const QColor light = weekday->palette().color(QPalette::WindowText);
    // As the themed frame does: the colours are replaced, then the change is announced.
    AppColors::apply(Brightness::dark, std::nullopt);
    emit ThemeChanges::instance().changed();
    // Makes the label take its pending style before the palette is read.
    weekday->ensurePolished();
    EXPECT_EQ(weekday->palette().color(QPalette::WindowText), AppColors::neutral500());
    EXPECT_NE(weekday->palette().color(QPalette::WindowText), light);
    // The colours are shared by the whole process, so the light theme is put back for the tests
    // that run after this one.
    AppColors::apply(Brightness::light, std::nullopt);
    emit ThemeChanges::instance().changed();
}

TEST_F(CalendarScreenTest, AddingPlansAMainListTaskForTheSelectedDay)
{
    const db::TaskList main = makeMainList();
    open(false);
    EXPECT_TRUE(screen->findChild<QToolButton*>(QStringLiteral("backButton")));
    // Adding depends on the main list, so the tap has to wait until the controller has read it.
    settle([&] { return screen->controller().mainList().has_value(); });
    tap(15);
    EXPECT_EQ(day().title()->text(), QStringLiteral("Tomorrow"));
    ASSERT_TRUE(day().addButton()->isVisible());
    EXPECT_EQ(day().addButton()->text(), QStringLiteral("Add task"));
    QTest::mouseClick(day().addButton(), Qt::LeftButton);
    ASSERT_TRUE(day().quickAdd()->isVisible());
    EXPECT_EQ(day().addButton()->text(), QStringLiteral("Cancel"));
    QLineEdit* field = day().quickAdd()->field();
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Task for Dec 15…"));

    // The spaces at both ends check that the title is trimmed before it is stored.
    QTest::keyClicks(field, QStringLiteral("  Buy milk "));
    QTest::keyClick(field, Qt::Key_Return);
    settle([&] { return taskRows(day().openList()) == 1; });
    const db::Task added = day().openList()->controller().tasks().front();
    EXPECT_EQ(added.title, QStringLiteral("Buy milk"));
    EXPECT_EQ(added.listId, main.id);
    ASSERT_TRUE(added.scheduledDate);
    EXPECT_EQ(added.scheduledDate->date(), QDate(2026, 12, 15));
    // Compares with the stored row, so a task that was merely shown in the list would not pass.
    EXPECT_EQ(storedTask(added.id).scheduledDate, added.scheduledDate);
    // After a task is added the field stays open and empty, ready for the next one.
    EXPECT_TRUE(day().quickAdd()->isVisible());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(cell(15)->cell().open, 1);

    // A past day offers no adding and closes the field.
    tap(13);
    EXPECT_FALSE(day().addButton()->isVisible());
    EXPECT_FALSE(day().quickAdd()->isVisible());
    // Returning to a day that allows adding brings back the button but does not reopen the field
    // that the past day closed.
    tap(14);
    EXPECT_TRUE(day().addButton()->isVisible());
    EXPECT_FALSE(day().quickAdd()->isVisible());
    QTest::mouseClick(day().addButton(), Qt::LeftButton);
    QTest::mouseClick(day().quickAdd()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(day().quickAdd()->isVisible());
    EXPECT_FALSE(screen->controller().adding());
}

TEST_F(CalendarScreenTest, WithoutAMainListOnlyTheArchiveCounts)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    makeScheduled(list.id, QStringLiteral("Elsewhere"), QDate(2026, 12, 14));
    makeArchived(QStringLiteral("Done before"), QDateTime(QDate(2026, 12, 14), QTime(7, 0)));
    open(true);
    // Waiting for the archive entry shows that the screen has loaded, so the zero open count below
    // is a result and not just the starting state.
    settle([&] { return cell(14)->cell().done == 1; });
    EXPECT_EQ(cell(14)->cell().open, 0);
    EXPECT_FALSE(day().addButton()->isVisible());
    // Without a main list there is no open list at all, so the pointer is null rather than a
    // hidden view.
    EXPECT_FALSE(day().openList());
    EXPECT_TRUE(day().completedLabel()->isVisible());
}

TEST_F(CalendarScreenTest, MidnightMovesTodayAtTheNextRedraw)
{
    makeMainList();
    open(true);
    settle([&] { return screen->controller().mainList().has_value(); });
    EXPECT_EQ(day().title()->text(), QStringLiteral("Today"));
    // Moving the clock does not redraw the screen by itself; the archive entry stored next is the
    // change that makes it look at the date again.
    shell.clock.set(QDateTime(QDate(2026, 12, 15), QTime(0, 5)));
    makeArchived(QStringLiteral("Late"), QDateTime(QDate(2026, 12, 14), QTime(23, 50)));
    settle([&] { return cell(14)->cell().done == 1; });
    // The selected day stays; it is yesterday now.
    EXPECT_EQ(day().title()->text(), QStringLiteral("Monday, December 14"));
    EXPECT_FALSE(day().addButton()->isVisible());
    // The button now selects the 15th, the new today, whereas the redraw alone had left the
    // selection on the 14th.
    QTest::mouseClick(screen->todayButton(), Qt::LeftButton);
    EXPECT_EQ(day().title()->text(), QStringLiteral("Today"));
    EXPECT_EQ(screen->controller().selected(), QDate(2026, 12, 15));
}

} // namespace
} // namespace tavrik::ui
