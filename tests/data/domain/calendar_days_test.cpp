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

TEST(CalendarBuckets, OnlyScheduledTasksOfTheMainListAndNoTemplates)
{
    db::Task recurringTemplate = task("template", "main", localTime(2026, 12, 14));
    recurringTemplate.isRecurring = true;
    db::Task instance = task("instance", "main", localTime(2026, 12, 14));
    instance.isRecurring = true;
    instance.originTaskId = QStringLiteral("template");
    const std::vector<db::Task> tasks{
        task("open", "main", localTime(2026, 12, 14)),
        recurringTemplate,
        instance,
        task("other list", "other", localTime(2026, 12, 14)),
        task("undated", "main", std::nullopt),
        task("done", "main", localTime(2026, 12, 14, 23, 59), true),
        task("second", "main", localTime(2026, 12, 14, 0, 0)),
    };
    const std::vector<db::ArchiveEntry> entries{entry("archived", localTime(2026, 12, 14, 18))};
    const DayBuckets buckets = bucketByDay(tasks, entries, QStringLiteral("main"));
    const QDate day(2026, 12, 14);
    EXPECT_EQ(test::titles(buckets.open.at(day)), (QStringList{"open", "instance", "second"}));
    EXPECT_EQ(test::titles(buckets.done.at(day)), QStringList{"done"});
    EXPECT_EQ(buckets.openCount(day), 3);
    EXPECT_EQ(buckets.doneCount(day), 2);
    EXPECT_EQ(buckets.openCount(day.addDays(1)), 0);

    const DayBuckets withoutMain = bucketByDay(tasks, entries, std::nullopt);
    EXPECT_TRUE(withoutMain.open.empty());
    EXPECT_TRUE(withoutMain.done.empty());
    EXPECT_EQ(withoutMain.doneCount(day), 1);
}

TEST(CalendarBuckets, DaysAreCalendarDaysAcrossClockChanges)
{
    const auto zone = test::inZone("Europe/Berlin");
    // The first hour of a 23-hour and of a 25-hour day, and the last minute of each.
    const std::vector<db::Task> tasks{
        task("spring start", "main", localTime(2026, 3, 29, 0, 30)),
        task("spring end", "main", localTime(2026, 3, 29, 23, 59)),
        task("autumn start", "main", localTime(2026, 10, 25, 0, 0)),
        task("autumn end", "main", localTime(2026, 10, 25, 23, 59)),
    };
    const std::vector<db::ArchiveEntry> entries{entry("after spring", localTime(2026, 3, 30, 0, 0))};
    const DayBuckets buckets = bucketByDay(tasks, entries, QStringLiteral("main"));
    EXPECT_EQ(test::titles(buckets.open.at(QDate(2026, 3, 29))), (QStringList{"spring start", "spring end"}));
    EXPECT_EQ(test::titles(buckets.open.at(QDate(2026, 10, 25))),
              (QStringList{"autumn start", "autumn end"}));
    EXPECT_EQ(buckets.doneCount(QDate(2026, 3, 29)), 0);
    EXPECT_EQ(buckets.doneCount(QDate(2026, 3, 30)), 1);
    // A value that arrives in another zone falls on the local day of its instant.
    const db::Task utc = task("utc", "main", QDateTime(QDate(2026, 10, 24), QTime(22, 30), Qt::UTC));
    EXPECT_EQ(bucketByDay({utc}, {}, QStringLiteral("main")).openCount(QDate(2026, 10, 25)), 1);
}

} // namespace
} // namespace tavrik::domain
