#include "task_titles.h"
#include "planning_zone.h"

#include "data/domain/calendar_days.h"

#include <gtest/gtest.h>

namespace tavrik::domain {
namespace {

QDateTime localTime(int year, int month, int day, int hour = 9, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

db::Task task(const QString& title, const QString& listId, std::optional<QDateTime> scheduled,
              bool done = false)
{
    db::Task t;
    t.id = title;
    t.title = title;
    t.listId = listId;
    t.scheduledDate = std::move(scheduled);
    t.done = done;
    return t;
}

db::ArchiveEntry entry(const QString& title, const QDateTime& date)
{
    db::ArchiveEntry e;
    e.id = title;
    e.title = title;
    e.date = date;
    return e;
}

TEST(CalendarMonthCells, MondayFirstWithBlanksToWholeWeeks)
{
    struct Case {
        QDate month;
        int leadingBlanks;
        int rows;
    };
    const Case cases[] = {
        {QDate(2027, 2, 1), 0, 4},  // 28 days from a Monday: exactly four weeks
        {QDate(2026, 6, 1), 0, 5},  // 30 days from a Monday
        {QDate(2026, 3, 1), 6, 6},  // 31 days from a Sunday
        {QDate(2026, 8, 1), 5, 6},  // 31 days from a Saturday
        {QDate(2026, 12, 1), 1, 5}, // from a Tuesday
        {QDate(2028, 2, 1), 1, 5},  // a leap February from a Tuesday
    };
    for (const Case& c : cases) {
        const auto cells = monthCells(c.month.addDays(9));
        ASSERT_EQ(cells.size() % 7, 0u) << c.month.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(int(cells.size()) / 7, c.rows) << c.month.toString(Qt::ISODate).toStdString();
        for (int i = 0; i < c.leadingBlanks; ++i)
            EXPECT_FALSE(cells[std::size_t(i)]);
        ASSERT_TRUE(cells[std::size_t(c.leadingBlanks)]);
        EXPECT_EQ(*cells[std::size_t(c.leadingBlanks)], c.month);
        const auto days =
            std::count_if(cells.begin(), cells.end(), [](const auto& d) { return d.has_value(); });
        EXPECT_EQ(days, c.month.daysInMonth());
        // Every day sits in the column of its weekday.
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (cells[i]) {
                EXPECT_EQ(cells[i]->dayOfWeek(), int(i % 7) + 1);
            }
        }
    }
}

TEST(CalendarMonthCells, NavigationCrossesYears)
{
    EXPECT_EQ(previousMonth(QDate(2025, 1, 1)), QDate(2024, 12, 1));
    EXPECT_EQ(nextMonth(QDate(2025, 12, 1)), QDate(2026, 1, 1));
    // From the last day of a long month the next month is not skipped.
    EXPECT_EQ(nextMonth(QDate(2026, 1, 31)), QDate(2026, 2, 1));
    EXPECT_EQ(previousMonth(QDate(2026, 3, 31)), QDate(2026, 2, 1));
}

TEST(CalendarTaskDays, OpenAndDoneByDayInTheListsOrder)
{
    const repo::TaskRecords tasks{
        task("open", "main", localTime(2026, 12, 14)),
        task("next day", "main", localTime(2026, 12, 15)),
        task("done", "main", localTime(2026, 12, 14, 23, 59), true),
        task("second", "main", localTime(2026, 12, 14, 0, 0)),
    };
    const TaskDays days(tasks);
    const QDate day(2026, 12, 14);
    EXPECT_EQ(test::titles(days.open(tasks, day)), (QStringList{"open", "second"}));
    EXPECT_EQ(test::titles(days.done(tasks, day)), QStringList{"done"});
    EXPECT_EQ(days.openCount(day), 2);
    EXPECT_EQ(days.doneCount(day), 1);
    EXPECT_EQ(days.openCount(day.addDays(1)), 1);
    EXPECT_EQ(days.openCount(day.addDays(2)), 0);
    EXPECT_TRUE(days.open(tasks, day.addDays(2)).empty());
}

// A tick, a new day or a new title, each replacing a task where it stands: the task leaves its old day
// and takes its place in the order of the new one, and a day left empty counts nothing.
TEST(CalendarTaskDays, AReplacedTaskMovesBetweenDaysInPlace)
{
    const QDate day(2026, 12, 14);
    const repo::TaskRecords before{
        task("a", "main", localTime(2026, 12, 14)),
        task("b", "main", localTime(2026, 12, 14)),
        task("c", "main", localTime(2026, 12, 14), true),
        task("d", "main", localTime(2026, 12, 20)),
    };
    TaskDays days(before);
    repo::TaskRecords after = before;
    after.replace(0, task("a", "main", localTime(2026, 12, 14), true));
    after.replace(3, task("d", "main", localTime(2026, 12, 14)));
    days.replace(before, after, {0, 3});
    EXPECT_EQ(test::titles(days.open(after, day)), (QStringList{"b", "d"}));
    EXPECT_EQ(test::titles(days.done(after, day)), (QStringList{"a", "c"}));
    EXPECT_EQ(days.openCount(QDate(2026, 12, 20)), 0);

    repo::TaskRecords renamed = after;
    renamed.replace(1, task("b renamed", "main", localTime(2026, 12, 14)));
    days.replace(after, renamed, {1});
    EXPECT_EQ(test::titles(days.open(renamed, day)), (QStringList{"b renamed", "d"}));
}

TEST(CalendarTaskDays, DaysAreCalendarDaysAcrossClockChanges)
{
    const auto zone = test::inZone("Europe/Berlin");
    // The first hour of a 23-hour and of a 25-hour day, and the last minute of each.
    const repo::TaskRecords tasks{
        task("spring start", "main", localTime(2026, 3, 29, 0, 30)),
        task("spring end", "main", localTime(2026, 3, 29, 23, 59)),
        task("autumn start", "main", localTime(2026, 10, 25, 0, 0)),
        task("autumn end", "main", localTime(2026, 10, 25, 23, 59)),
    };
    const TaskDays days(tasks);
    EXPECT_EQ(test::titles(days.open(tasks, QDate(2026, 3, 29))),
              (QStringList{"spring start", "spring end"}));
    EXPECT_EQ(test::titles(days.open(tasks, QDate(2026, 10, 25))),
              (QStringList{"autumn start", "autumn end"}));
    const auto archived = archiveByDay({entry("after spring", localTime(2026, 3, 30, 0, 0))});
    EXPECT_FALSE(archived.contains(QDate(2026, 3, 29)));
    EXPECT_EQ(archived.at(QDate(2026, 3, 30)).size(), 1u);
    // A value that arrives in another zone falls on the local day of its instant.
    const repo::TaskRecords utc{task("utc", "main", QDateTime(QDate(2026, 10, 24), QTime(22, 30), Qt::UTC))};
    EXPECT_EQ(TaskDays(utc).openCount(QDate(2026, 10, 25)), 1);
}

} // namespace
} // namespace tavrik::domain
