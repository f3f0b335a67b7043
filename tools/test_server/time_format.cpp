/*
 * Converts between epoch milliseconds and ISO-8601 text. Reading tries a fixed 24-character form
 * with plain integer arithmetic and hands anything that fails it to Qt's parser. Writing does the
 * reverse through a civil date and turns to Qt for years that do not fit four digits. The
 * functions share no state, so they can be called in any order.
 */
#include "test_server/time_format.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace tavrik::testserver {

namespace {

constexpr qint64 msPerDay = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil calendar
// algorithms): a push formats and reads two instants per change, and QDateTime costs more than the rest.
qint64 daysFromCivil(qint64 year, unsigned month, unsigned day)
{
    // January and February count as months of the previous year, so a leap day falls at the end of
    // the shifted year.
    year -= month <= 2;
    // Division truncates towards zero, so the 399 turns it into a floor: year -1 gives era -1 and
    // year 399 of that era.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = unsigned(year - era * 400);
    // Months run from March as 0, and the formula yields the days before each: April is 1, (153 +
    // 2) / 5 = 31.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 lies between 0000-03-01 and 1970-01-01,
    // which therefore comes out as 0.
    return era * 146097 + qint64(dayOfEra) - 719468;
}

struct Civil {
    qint64 year;
    unsigned month;
    unsigned day;
};

Civil civilFromDays(qint64 days)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    // The corrections remove leap days before dividing by 365. On the last day of an era, 146096 -
    // 100 + 4 - 1 = 145999 gives year 399; without the last term it would be 400.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const unsigned month = shifted < 10 ? shifted + 3 : shifted - 9;
    // January and February return to the following calendar year, undoing the shift made in
    // daysFromCivil.
    return {qint64(yearOfEra) + era * 400 + (month <= 2), month, day};
}

bool isLeap(qint64 year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned daysInMonth(qint64 year, unsigned month)
{
    static constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table unchecked.
    return month == 2 && isLeap(year) ? 29 : lengths[month - 1];
}

// Fills from the right with leading zeros; digits beyond the width are dropped.
void putDigits(char* at, unsigned value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
}

// The value of `width` ASCII digits, or -1 when one of them is not a digit.
int digitsAt(const std::string& text, size_t at, int width)
{
    int value = 0;
    for (int i = 0; i < width; ++i) {
        // Callers check the text's length first, as nothing here does.
        const char c = text[at + i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "yyyy-MM-dd" at the start of the text, as days since the epoch; nothing for another form or a day
// that does not exist.
std::optional<qint64> plainDateDays(const std::string& text)
{
    // Longer text is accepted because plainInstant passes a whole date-time.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    // The -1 of a failed digitsAt falls to the lower bounds, and the month is checked before
    // daysInMonth uses it.
    if (year < 1 || month < 1 || month > 12 || day < 1 || unsigned(day) > daysInMonth(year, unsigned(month)))
        return std::nullopt;
    return daysFromCivil(year, unsigned(month), unsigned(day));
}

// "yyyy-MM-ddTHH:mm:ss.zzzZ", the form every client sends; other forms go to Qt's parser.
std::optional<qint64> plainInstant(const std::string& text)
{
    if (text.size() != 24 || text[10] != 'T' || text[13] != ':' || text[16] != ':' || text[19] != '.' ||
        text[23] != 'Z')
        return std::nullopt;
    const auto days = plainDateDays(text);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    const int ms = digitsAt(text, 20, 3);
    // Three digits cannot exceed 999, so milliseconds need only the test for -1.
    if (!days || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0)
        return std::nullopt;
    return *days * msPerDay + ((hour * 60 + minute) * 60 + second) * 1000LL + ms;
}

} // namespace

std::string isoUtc(qint64 epochMs)
{
    // Rounds down for instants before 1970: -1 gives day -1, leaving 86399999 ms in the day, so
    // the text reads 1969-12-31T23:59:59.999Z.
    const qint64 days = epochMs >= 0 ? epochMs / msPerDay : -((-epochMs + msPerDay - 1) / msPerDay);
    const Civil date = civilFromDays(days);
    if (date.year < 1 || date.year > 9999)
        return QDateTime::fromMSecsSinceEpoch(epochMs, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
    const qint64 inDay = epochMs - days * msPerDay;
    std::string text = "0000-00-00T00:00:00.000Z";
    putDigits(&text[0], unsigned(date.year), 4);
    putDigits(&text[5], date.month, 2);
    putDigits(&text[8], date.day, 2);
    putDigits(&text[11], unsigned(inDay / 3'600'000), 2);
    putDigits(&text[14], unsigned(inDay / 60'000 % 60), 2);
    putDigits(&text[17], unsigned(inDay / 1000 % 60), 2);
    putDigits(&text[20], unsigned(inDay % 1000), 3);
    return text;
}

std::optional<qint64> parseInstant(const std::string& text)
{
    if (const auto plain = plainInstant(text))
        return plain;
    QDateTime value = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    if (!value.isValid())
        return std::nullopt;
    // Text without a zone parses as local time. Setting the zone keeps the clock reading, so 10:00
    // stays 10:00 in UTC, where a conversion would shift it.
    if (value.timeSpec() == Qt::LocalTime)
        value.setTimeZone(QTimeZone::utc());
    return value.toMSecsSinceEpoch();
}

bool isIsoDate(const std::string& text)
{
    // The length is tested here because plainDateDays ignores what follows the tenth character.
    if (text.size() == 10 && plainDateDays(text))
        return true;
    const QString value = QString::fromStdString(text);
    return QDate::fromString(value, Qt::ISODate).isValid() ||
           QDateTime::fromString(value, Qt::ISODateWithMs).isValid();
}

std::string isoDay(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs, QTimeZone::utc())
        .date()
        .toString(Qt::ISODate)
        .toStdString();
}

} // namespace tavrik::testserver
