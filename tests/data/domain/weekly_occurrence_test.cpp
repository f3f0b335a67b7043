#include "data/domain/weekly_occurrence.h"

#include <gtest/gtest.h>

// These run under UTC and under Europe/Berlin, whose clocks change on 29 March and 25 October 2026.
namespace tavrik::domain {
namespace {

QDateTime wallClock(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

TEST(WeeklyOccurrence, FirstMatchingTimeStrictlyAfterNow)
{
    const QDateTime mondayTen = wallClock(2026, 3, 2, 10); // a Monday
    struct Case {
        QDateTime now;
        int weekday;
        int hour;
        int minute;
        QDateTime expected;
    };
    const std::vector<Case> cases{
        {mondayTen, 1, 9, 0, wallClock(2026, 3, 9, 9)},   // passed today: next week
        {mondayTen, 1, 10, 0, wallClock(2026, 3, 9, 10)}, // exactly now is not after now
        {mondayTen, 1, 10, 1, wallClock(2026, 3, 2, 10, 1)},
        {mondayTen, 2, 9, 0, wallClock(2026, 3, 3, 9)},
        {mondayTen, 7, 23, 59, wallClock(2026, 3, 8, 23, 59)},
        {wallClock(2026, 12, 31, 12), 4, 8, 0, wallClock(2027, 1, 7, 8)}, // 31 Dec 2026 is a Thursday
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextWeeklyOccurrence(c.now, c.weekday, c.hour, c.minute), c.expected)
            << c.now.toString(Qt::ISODate).toStdString() << " weekday " << c.weekday;
}

TEST(WeeklyOccurrence, KeepsTheWallClockTimeAcrossBothClockChanges)
{
    // Saturday before the spring change, Saturday before the autumn change.
    EXPECT_EQ(nextWeeklyOccurrence(wallClock(2026, 3, 28, 10), 1, 9, 0), wallClock(2026, 3, 30, 9));
    EXPECT_EQ(nextWeeklyOccurrence(wallClock(2026, 3, 28, 10), 6, 9, 0), wallClock(2026, 4, 4, 9));
    EXPECT_EQ(nextWeeklyOccurrence(wallClock(2026, 10, 24, 10), 1, 9, 0), wallClock(2026, 10, 26, 9));
    EXPECT_EQ(nextWeeklyOccurrence(wallClock(2026, 10, 24, 10), 6, 9, 0), wallClock(2026, 10, 31, 9));
}

TEST(WeeklyOccurrence, TimeSkippedByTheClockMovesForward)
{
    const auto at = nextWeeklyOccurrence(wallClock(2026, 3, 28, 10), 7, 2, 30);
    ASSERT_TRUE(at);
    EXPECT_TRUE(at->isValid());
    EXPECT_EQ(at->date(), QDate(2026, 3, 29));
    // 02:30 where the day has it, 03:30 in Berlin where the clock jumps from 02:00 to 03:00.
    EXPECT_EQ(*at, QDateTime(QDate(2026, 3, 29), QTime(0, 0)).addSecs(2 * 3600 + 30 * 60));
}

TEST(WeeklyOccurrence, WeekdayOutsideTheWeekFindsNothing)
{
    for (int weekday : {0, 8, -1, 99})
        EXPECT_FALSE(nextWeeklyOccurrence(wallClock(2026, 3, 2, 10), weekday, 9, 0)) << weekday;
}

TEST(WeeklyOccurrence, TimesOutOfRangeCarryOverLikeAClock)
{
    // 25:00 on a Sunday is Monday 01:00, so the Monday match is Sunday's 25:00.
    EXPECT_EQ(nextWeeklyOccurrence(wallClock(2026, 3, 2, 10), 1, 25, 0), wallClock(2026, 3, 9, 1));
    EXPECT_EQ(nextWeeklyOccurrence(wallClock(2026, 3, 2, 10), 2, 9, 90), wallClock(2026, 3, 3, 10, 30));
    EXPECT_EQ(nextWeeklyOccurrence(wallClock(2026, 3, 2, 10), 1, -1, 0), wallClock(2026, 3, 2, 23));
    EXPECT_EQ(nextWeeklyOccurrence(wallClock(2026, 3, 2, 10), 3, -50, 0), wallClock(2026, 3, 4, 22));
    EXPECT_FALSE(nextWeeklyOccurrence(wallClock(2026, 3, 2, 10), 1, qint64(1) << 50, 0));
}

TEST(WeeklyOccurrence, LocalDateTimeAt)
{
    EXPECT_EQ(localDateTimeAt(QDate(2026, 3, 2), 0, 0), wallClock(2026, 3, 2, 0));
    EXPECT_EQ(localDateTimeAt(QDate(2026, 3, 2), 24, 0), wallClock(2026, 3, 3, 0));
    EXPECT_EQ(localDateTimeAt(QDate(2026, 3, 2), 0, -1), wallClock(2026, 3, 1, 23, 59));
}

} // namespace
} // namespace tavrik::domain
