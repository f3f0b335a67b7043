/*
 * Compares the hand-written time functions with Qt, which serves as the reference: each test runs
 * both on the same inputs and expects equal results. Expected values are therefore not written
 * out, and a failure prints the input on which the two differ. The inputs gather around calendar
 * edges, malformed text and dates before 1970, where hand-written arithmetic goes wrong most
 * easily.
 */
#include "test_server/time_format.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tavrik::testserver::test {

namespace {

// What the server wrote and read before instants were formatted by hand: Qt's ISO forms.
std::string qtIsoUtc(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

// Text without a zone is parsed as local time. Setting the zone to UTC keeps the clock reading and
// changes its meaning, so 10:00:00.000 with no suffix gives the same instant as with Z, whatever
// zone the machine is in.
std::optional<qint64> qtParseInstant(const std::string& text)
{
    QDateTime value = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    if (!value.isValid())
        return std::nullopt;
    if (value.timeSpec() == Qt::LocalTime)
        value.setTimeZone(QTimeZone::utc());
    return value.toMSecsSinceEpoch();
}

} // namespace

TEST(TimeFormat, InstantsAreWrittenAsQtWritesThem)
{
    const qint64 day = 86'400'000;
    // The value -1 is 1969-12-31 23:59:59.999, which comes out right only if the division into
    // days rounds down and not towards zero. The last two values fall just outside the years 1 to
    // 9999.
    std::vector<qint64> instants = {0,
                                    -1,
                                    -day,
                                    -day - 1,
                                    951'782'400'000,     // 2000-02-29
                                    1'709'164'799'999,   // 2024-02-28 23:59:59.999
                                    1'709'251'200'000,   // 2024-03-01
                                    4'102'444'800'000,   // 2100-01-01
                                    -62'135'596'800'000, // 0001-01-01
                                    253'402'300'799'999, // 9999-12-31 23:59:59.999
                                    253'402'300'800'000, // 10000-01-01
                                    -62'135'596'800'001};
    // About a thousand instants from 1874 to 2128. The step is 90 days and nearly half an hour, so
    // the date and the time of day both shift on each round.
    for (qint64 at = -3'000'000'000'000; at < 5'000'000'000'000; at += 7'777'777'777)
        instants.push_back(at);
    for (const qint64 at : instants)
        EXPECT_EQ(isoUtc(at), qtIsoUtc(at)) << at;
}

TEST(TimeFormat, InstantsAreReadAsQtReadsThem)
{
    const char* const texts[] = {"2024-05-01T10:00:00.000Z",
                                 "2024-02-29T23:59:59.999Z",
                                 "2023-02-29T10:00:00.000Z",
                                 "2024-13-01T10:00:00.000Z",
                                 "2024-05-01T24:00:00.000Z",
                                 "2024-05-01T10:60:00.000Z",
                                 "2024-05-01T10:00:60.000Z",
                                 "2024-05-01T10:00:00.000",
                                 "2024-05-01T10:00:00Z",
                                 "2024-05-01T10:00:00.000+02:00",
                                 "2024-05-01",
                                 "0000-01-01T00:00:00.000Z",
                                 "1969-12-31T23:59:59.999Z",
                                 "2024-05-01T1a:00:00.000Z",
                                 "2024-05-01 10:00:00.000Z",
                                 "",
                                 "soon"};
    // Both sides return an empty optional for text they refuse, so agreeing on a refusal passes
    // too.
    for (const char* text : texts)
        EXPECT_EQ(parseInstant(text), qtParseInstant(text)) << text;
}

TEST(TimeFormat, DatesAreCheckedAsQtChecksThem)
{
    for (const char* text : {"2024-02-29", "2023-02-29", "2024-04-31", "2024-00-10", "0000-01-01",
                             "2024-5-01", "2024-05-01T10:00:00.000Z", "20240501", "not a date"}) {
        const QString value = QString::fromUtf8(text);
        // A full timestamp counts as a date as well, so either Qt parser accepting the text is
        // enough.
        const bool qt = QDate::fromString(value, Qt::ISODate).isValid() ||
                        QDateTime::fromString(value, Qt::ISODateWithMs).isValid();
        EXPECT_EQ(isIsoDate(text), qt) << text;
    }
}

} // namespace tavrik::testserver::test
