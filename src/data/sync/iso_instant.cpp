/*
 * Turns the date texts of server answers into numbers by fixed character positions, without the
 * general date parser. Both public functions share datePart, which checks the first ten
 * characters; one then demands that the text ends there, the other reads on through time, fraction
 * and zone. A text that does not fit gives nothing rather than an error, so the caller can try
 * another parser.
 */
#include "data/sync/iso_instant.h"

#include <QDate>

namespace tavrik::sync {
namespace {

constexpr qint64 msecsPerDay = 86'400'000;
constexpr qint64 unixEpochJulianDay = 2'440'588;

// The number written with exactly `count` digits from `at`, or -1.
int digits(std::string_view text, size_t at, size_t count)
{
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<CalendarDate> datePart(std::string_view text)
{
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const CalendarDate date{digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2)};
    // The sign checks are needed beside isValid, because QDate accepts negative years and would
    // take the -1 of a failed read as one.
    if (date.year < 0 || date.month < 0 || date.day < 0 || !QDate::isValid(date.year, date.month, date.day))
        return std::nullopt;
    return date;
}

} // namespace

std::optional<CalendarDate> parseCalendarDate(std::string_view text)
{
    if (text.size() != 10)
        return std::nullopt;
    return datePart(text);
}

std::optional<qint64> parseZonedInstant(std::string_view text)
{
    const std::optional<CalendarDate> date = datePart(text);
    // Twenty characters are the shortest full form, seconds plus "Z", so reading text[19] below
    // stays in bounds.
    if (!date || text.size() < 20 || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    size_t at = 19;
    int millis = 0;
    if (text[at] == '.') {
        const size_t first = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Digits past the third are skipped, not rounded: ".1239" gives 123. The loop below
            // pads short fractions, so ".5" gives 500.
            if (at - first < 3)
                millis = millis * 10 + (text[at] - '0');
            ++at;
        }
        if (at == first)
            return std::nullopt;
        for (size_t shown = at - first; shown < 3; ++shown)
            millis *= 10;
    }
    int offsetMinutes = 0;
    if (at + 1 == text.size() && text[at] == 'Z') {
        offsetMinutes = 0;
    } else if (at + 6 == text.size() && (text[at] == '+' || text[at] == '-') && text[at + 3] == ':') {
        const int hours = digits(text, at + 1, 2);
        const int minutes = digits(text, at + 4, 2);
        if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
            return std::nullopt;
        offsetMinutes = (text[at] == '-' ? -1 : 1) * (hours * 60 + minutes);
    } else {
        return std::nullopt;
    }
    const qint64 days = QDate(date->year, date->month, date->day).toJulianDay() - unixEpochJulianDay;
    // The offset is subtracted to reach UTC: 00:30 at +02:00 is 30 - 120 = -90 minutes, which
    // correctly falls on the day before.
    const qint64 inDay = ((hour * 60 + minute - offsetMinutes) * 60 + second) * qint64(1000) + millis;
    return days * msecsPerDay + inDay;
}

} // namespace tavrik::sync
