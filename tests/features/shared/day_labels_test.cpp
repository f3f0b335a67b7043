/*
 * Checks the texts shown for days, dates and times, from "Today" and "Yesterday" to full titles,
 * weekday headings and project dates. The tests pass in the present moment and the locale by hand,
 * so results do not hang on the machine's clock or language. English cases compare exact text,
 * while Arabic ones mostly look at which digits appear.
 */
#include "features/project_tasks/project_format.h"
#include "features/shared/calendar_labels.h"
#include "features/shared/relative_day.h"
#include "l10n/gen/app_localizations.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavrik::ui {
namespace {

// Builds a moment in the machine's own time zone, as QDateTime does when given no zone.
QDateTime local(int year, int month, int day, int hour = 9, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

TEST(RelativeDayTest, CountsCalendarDaysInLocalTime)
{
    const auto l10n = lookupAppLocalizations(QStringLiteral("en"));
    // One minute past midnight tells calendar days from elapsed hours: 23:59 on the 13th is two
    // minutes ago yet "Yesterday", and 23:59 on the 12th is barely over 24 hours ago yet already a
    // date.
    const QDateTime now(QDate(2026, 12, 14), QTime(0, 1));
    const struct {
        QDateTime time;
        const char* expected;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 13), QTime(23, 59)), "Yesterday"},
        {QDateTime(QDate(2026, 12, 14), QTime(0, 0)), "Today"},
        {QDateTime(QDate(2026, 12, 14), QTime(23, 30)), "Today"},
        {QDateTime(QDate(2026, 12, 12), QTime(23, 59)), "Dec 12"},
        {QDateTime(QDate(2026, 12, 15), QTime(0, 0)), "Dec 15"},
        {QDateTime(QDate(2025, 12, 14), QTime(12, 0)), "Dec 14"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relativeDay(*l10n, c.time, now), QString::fromUtf8(c.expected))
            << c.time.toString().toStdString();
    // A moment stored in UTC is read in local time.
    EXPECT_EQ(relativeDay(*l10n, now.addSecs(-120).toUTC(), now), u"Yesterday");
}

TEST(RelativeDayTest, TitleDateInFull)
{
    EXPECT_EQ(fullDayLabel(QDate(2026, 12, 13), QStringLiteral("en")), u"Sunday, December 13");
    EXPECT_TRUE(fullDayLabel(QDate(2026, 12, 13), QStringLiteral("ar")).contains(u"13"));
}

TEST(CalendarLabels, DayTitlesAndMonthNames)
{
    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    // The last day of the year, so that "Tomorrow" has to cross into 2027.
    const QDate today(2026, 12, 31);
    EXPECT_EQ(dayTitle(*en, today, today), QStringLiteral("Today"));
    EXPECT_EQ(dayTitle(*en, QDate(2027, 1, 1), today), QStringLiteral("Tomorrow"));
    EXPECT_EQ(dayTitle(*en, QDate(2026, 12, 30), today), QStringLiteral("Wednesday, December 30"));
    EXPECT_EQ(monthYearLabel(QDate(2026, 3, 1), QStringLiteral("en")), QStringLiteral("March 2026"));
    const QStringList weekdays = weekdayHeaders(QStringLiteral("en"));
    // Stops here on a wrong size, since first() and last() need a list that is not empty.
    ASSERT_EQ(weekdays.size(), 7);
    EXPECT_EQ(weekdays.first(), QStringLiteral("Mon"));
    EXPECT_EQ(weekdays.last(), QStringLiteral("Sun"));
    EXPECT_EQ(narrowWeekday(QDate(2026, 12, 14), QStringLiteral("en")), QStringLiteral("M"));
}

// Arabic screens write numbers with the digits 0 to 9, as the messages do: dates beside counts on one
// card must not mix them with Arabic-Indic digits.
TEST(CalendarLabels, ArabicDatesUseTheDigitsOfTheMessages)
{
    const auto ar = lookupAppLocalizations(QStringLiteral("ar"));
    const QDateTime day = local(2026, 3, 14, 9, 5);
    const QStringList texts{
        monthYearLabel(QDate(2026, 3, 1), QStringLiteral("ar")),
        dayTitle(*ar, QDate(2026, 3, 18), QDate(2026, 3, 14)),
        projectDate(day, DatePattern::monthDay, QStringLiteral("ar")),
        projectDate(day, DatePattern::yearMonthDay, QStringLiteral("ar")),
        projectDate(day, DatePattern::weekdayMonthDay, QStringLiteral("ar")),
        projectTime(day, QStringLiteral("ar")),
    };
    for (const QString& text : texts) {
        // Looks for both Unicode ranges, the Arabic-Indic digits and the extended ones used for
        // Persian and Urdu.
        const bool indic = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
            return (c.unicode() >= 0x0660 && c.unicode() <= 0x0669) ||
                   (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9);
        });
        EXPECT_FALSE(indic) << text.toStdString();
        // A text without any number would pass the check above, so one digit at least is required.
        EXPECT_TRUE(std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
            << text.toStdString();
    }
    // The day comes before the month in Arabic.
    EXPECT_TRUE(projectDate(day, DatePattern::monthDay, QStringLiteral("ar")).startsWith(u"14 "));
}

} // namespace
} // namespace tavrik::ui
