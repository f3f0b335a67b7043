/*
 * Checks a strict parser of zoned instants against Qt's own, and a parser of calendar dates
 * against fixed values. Both return an empty optional for text they don't take.
 */
#include "data/sync/iso_instant.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace tavrik::sync;

TEST(IsoInstant, ZonedFormsAgreeWithQt)
{
    for (const char* text : {"2026-03-01T09:00:00Z", "2026-03-01T09:00:00.000Z", "2024-02-29T23:59:59.999Z",
                             "2026-03-01T09:00:00.5+02:00", "2026-03-01T00:30:00-05:30",
                             "1969-12-31T23:59:59Z", "2026-03-01T09:00:00.123456Z"}) {
        // Qt supplies the expected value, so offsets and negative times need no hand-made numbers:
        // one second before 1970 is -1000.
        const QDateTime expected = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
        ASSERT_TRUE(expected.isValid()) << text;
        EXPECT_EQ(parseZonedInstant(text), expected.toMSecsSinceEpoch()) << text;
    }
}

// Missing zones, impossible dates and looser spellings must give nullopt, not a guessed instant.
TEST(IsoInstant, EverythingElseIsLeftToTheGeneralParser)
{
    for (const char* text :
         {"2026-03-01T09:00:00", "2026-03-01", "2026-13-01T09:00:00Z", "2026-02-30T09:00:00Z",
          "2026-03-01T24:00:00Z", "2026-03-01T09:00Z", "2026-03-01T09:00:00.Z", "2026-03-01T09:00:00+0200",
          "2026-03-01 09:00:00Z", "20260301T090000Z", ""})
        EXPECT_EQ(parseZonedInstant(text), std::nullopt) << text;
}

TEST(IsoInstant, CalendarDates)
{
    const auto date = parseCalendarDate("2024-02-29");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->year, 2024);
    EXPECT_EQ(date->month, 2);
    EXPECT_EQ(date->day, 29);
    // 2023 is no leap year, so its 29 February is refused.
    for (const char* text : {"2023-02-29", "2024-2-29", "2024-02-29T00:00:00Z", "yesterday"})
        EXPECT_FALSE(parseCalendarDate(text)) << text;
}
