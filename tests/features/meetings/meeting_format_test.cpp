/*
 * Checks the text shown for a meeting's length, for its day and time, and for the summary on its
 * card. Most inputs sit right beside a rounding step or a fallback, so a small change in either
 * fails a case.
 */
#include "features/meetings/meeting_card.h"
#include "features/meetings/meeting_format.h"
#include "l10n/gen/app_localizations.h"

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

TEST(FormatDuration, MinutesRoundHalvesAwayFromZeroAndHoursTakeTwoDigits)
{
    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    // Rounding to minutes comes before the split into hours: 3570 seconds are 59.5 minutes, which
    // round to 60 and read "1 h 00 min", not "60 min". Zero and negative lengths give no text, yet
    // 20 seconds give "0 min". The field holds total minutes, so 3900 seconds give "65".
    const struct {
        std::optional<qint64> seconds;
        std::optional<QString> text;
        QString field;
    } cases[] = {
        {std::nullopt, std::nullopt, ""},
        {0, std::nullopt, ""},
        {-90, std::nullopt, ""},
        {20, QStringLiteral("0 min"), "0"},
        {29, QStringLiteral("0 min"), "0"},
        {30, QStringLiteral("1 min"), "1"},
        {60, QStringLiteral("1 min"), "1"},
        {90, QStringLiteral("2 min"), "2"},
        {3540, QStringLiteral("59 min"), "59"},
        {3570, QStringLiteral("1 h 00 min"), "60"},
        {3600, QStringLiteral("1 h 00 min"), "60"},
        {3900, QStringLiteral("1 h 05 min"), "65"},
        {9000, QStringLiteral("2 h 30 min"), "150"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds ? *c.seconds : -1);
        EXPECT_EQ(formatDuration(*en, c.seconds), c.text);
        EXPECT_EQ(minutesText(c.seconds), c.field);
    }
    const auto ar = lookupAppLocalizations(QStringLiteral("ar"));
    EXPECT_EQ(formatDuration(*ar, 2700), QStringLiteral("45 د"));
    EXPECT_EQ(formatDuration(*ar, 3900), QStringLiteral("1 س 05 د"));
}

TEST(MeetingWhen, DayAndTimeOfTheMeetingElseOfItsCreation)
{
    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    db::Note note;
    note.createdAt = QDateTime(QDate(2026, 3, 12), QTime(8, 5, 40));
    EXPECT_EQ(meetingWhen(*en, QStringLiteral("en"), note), QStringLiteral("Thu, Mar 12 · 08:05"));
    note.meetingAt = QDateTime(QDate(2026, 12, 14), QTime(16, 30));
    EXPECT_EQ(meetingWhen(*en, QStringLiteral("en"), note), QStringLiteral("Mon, Dec 14 · 16:30"));
    EXPECT_EQ(meetingDayWithYear(QDate(2026, 12, 14), QStringLiteral("en")),
              QStringLiteral("Mon, Dec 14, 2026"));
}

TEST(MeetingCardSummary, FirstParagraphOnOneLineUnlessAHeadingOrATranscriptionPlaceholder)
{
    // Lines are trimmed and joined with a space up to the first blank line, where a line of only
    // whitespace counts as blank. "Transcribing" suppresses the summary only when the body starts
    // with it.
    const struct {
        const char* body;
        const char* summary;
    } cases[] = {
        {"", ""},
        {" \n \n\t\n", ""},
        {"Agreed on the budget\nand the dates.\n\nNext steps", "Agreed on the budget and the dates."},
        {"\n\n  Leading gap  \n \nrest", "Leading gap"},
        {"# Notes\n\nBody", ""},
        {"Transcribing the call…\n\nlater", ""},
        {"Not Transcribing at the start", "Not Transcribing at the start"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetingCard::summaryLine(QString::fromUtf8(c.body)), QString::fromUtf8(c.summary))
            << c.body;
}

} // namespace
} // namespace tavrik::ui
