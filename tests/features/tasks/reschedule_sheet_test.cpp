/*
 * Covers the days a task can be moved to, the labels for those days, and the sheet that offers
 * them. The sheet tests press a choice by its accessible name and then read the task back from the
 * store, waiting for it because the write ends after the click. Undo is reached through the toast
 * that the sheet leaves in the same window.
 */
#include "task_list_fixture.h"

#include "features/shared/bottom_sheet.h"
#include "features/shared/toast.h"
#include "features/shared/day_labels.h"
#include "features/tasks/reschedule_sheet.h"

#include <QPushButton>
#include <QTest>

namespace tavrik::ui {
namespace {

using test::await;
using test::waitUntil;

// With Monday March 9 as today, next Monday is March 16 and not the same day. On Wednesday the
// 11th it is again the 16th, and on Sunday the 15th it falls on the same day as tomorrow.
TEST(RescheduleDaysTest, NextMondayIsAlwaysAheadAndBackToTodayOnlyForLaterTasks)
{
    const QDate monday(2026, 3, 9);
    struct Case {
        QDate today;
        QDate nextMonday;
    };
    for (const Case& c : std::vector<Case>{{monday, monday.addDays(7)},
                                           {monday.addDays(2), monday.addDays(7)},
                                           {monday.addDays(6), monday.addDays(7)}}) {
        const RescheduleDays days = rescheduleDays(c.today, std::nullopt);
        EXPECT_EQ(days.nextMonday, c.nextMonday) << c.today.toString().toStdString();
        EXPECT_EQ(days.tomorrow, c.today.addDays(1));
        EXPECT_EQ(days.lastPickable, QDate(2031, 1, 1));
    }
    // Going back to today is offered when the task's date lies after today. A task without a date,
    // or one already dated today, has nothing to go back from.
    EXPECT_FALSE(rescheduleDays(monday, std::nullopt).offerBackToToday);
    EXPECT_FALSE(rescheduleDays(monday, QDateTime(monday, QTime(0, 0))).offerBackToToday);
    EXPECT_TRUE(rescheduleDays(monday, QDateTime(monday.addDays(1), QTime(0, 0))).offerBackToToday);
}

TEST(DayLabelsTest, DaysReadInTheInterfaceLanguageWithPlainDigits)
{
    const QDate day(2026, 3, 12);
    EXPECT_EQ(weekdayLabel(day, "en"), "Thursday");
    EXPECT_EQ(monthDayLabel(day, "en"), "Mar 12");
    EXPECT_EQ(weekdayMonthDayLabel(day, "en"), "Thu, Mar 12");
    // Arabic locales may write their own digits; the label has to start with a plain 12. The
    // month's name is left open.
    EXPECT_TRUE(monthDayLabel(day, "ar").startsWith("12 "));
}

class RescheduleSheetTest : public test::TaskListFixture {
protected:
    void SetUp() override
    {
        window.resize(480, 640);
        window.show();
        list = makeList(QStringLiteral("Errands"));
        task = makeTask(list.id, QStringLiteral("Dentist"));
    }
    // Gives null when no button has the name, which the tests also use to show that a choice is
    // not offered.
    QPushButton* choice(const QString& name)
    {
        for (auto* button : window.findChildren<QPushButton*>())
            if (button->accessibleName() == name)
                return button;
        return nullptr;
    }

    QWidget window;
    db::TaskList list;
    db::Task task;
};

TEST_F(RescheduleSheetTest, TomorrowMovesTheTaskAndUndoDatesAnUndatedTaskToday)
{
    const QDate today = appServices().clock().now().date();
    showRescheduleSheet(&window, appServices(), task);
    ASSERT_NE(choice("Tomorrow"), nullptr);
    EXPECT_EQ(choice("Back to today"), nullptr);
    QTest::mouseClick(choice("Tomorrow"), Qt::LeftButton);
    // The date is read through the optional just below, so the wait has to see it set first.
    ASSERT_TRUE(waitUntil([&] { return storedTask(task.id).scheduledDate.has_value(); }));
    EXPECT_EQ(storedTask(task.id).scheduledDate->date(), today.addDays(1));
    ASSERT_TRUE(waitUntil([&] { return Toast::current(&window) != nullptr; }));
    EXPECT_EQ(Toast::current(&window)->text(), "Moved to " + weekdayMonthDayLabel(today.addDays(1), "en"));

    QTest::mouseClick(Toast::current(&window)->actionButton(), Qt::LeftButton);
    // The task had no date before the move, and undo gives it today's date instead of taking the
    // date away.
    EXPECT_TRUE(waitUntil([&] { return storedTask(task.id).scheduledDate->date() == today; }));
}

TEST_F(RescheduleSheetTest, ATaskPlannedLaterCanGoBackToToday)
{
    const QDate today = appServices().clock().now().date();
    await(repository().rescheduleTask(task, QDateTime(today.addDays(4), QTime(0, 0))));
    // The task is read again from the store: the fixture's own copy is still undated, and the
    // sheet would not offer the way back for it.
    showRescheduleSheet(&window, appServices(), storedTask(task.id));
    ASSERT_NE(choice("Back to today"), nullptr);
    QTest::mouseClick(choice("Back to today"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return storedTask(task.id).scheduledDate->date() == today; }));
}

} // namespace
} // namespace tavrik::ui
