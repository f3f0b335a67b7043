/*
 * Computes local date-times from a day and a possibly out-of-range time, and searches day by day
 * for the next one on a given weekday. Both functions check the size of their input before any
 * arithmetic, and the search builds each candidate with localDateTimeAt.
 */
#include "data/domain/weekly_occurrence.h"

#include <algorithm>
#include <cstdlib>

namespace tavrik::domain {
namespace {

constexpr qint64 minutesPerDay = 24 * 60;
// Far beyond any real time of day, yet small enough that the arithmetic below cannot overflow.
constexpr qint64 maxMinutes = qint64(1) << 40;

// Rounds down where plain division rounds towards zero: -30 / 1440 is 0, but the result here is
// -1.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

bool inRange(qint64 hour, qint64 minute)
{
    return std::abs(hour) <= maxMinutes / 60 && std::abs(minute) <= maxMinutes;
}

} // namespace

std::optional<QDateTime> localDateTimeAt(const QDate& date, qint64 hour, qint64 minute)
{
    if (!inRange(hour, minute))
        return std::nullopt;
    // For 0:-30 the total is -30, days is -1 and inDay is 1410, which is 23:30 of the day before.
    const qint64 total = hour * 60 + minute;
    const qint64 days = floorDiv(total, minutesPerDay);
    const qint64 inDay = total - days * minutesPerDay;
    const QDate day = date.addDays(days);
    if (!day.isValid())
        return std::nullopt;
    QDateTime result(day, QTime(int(inDay / 60), int(inDay % 60)));
    // Counts elapsed time from midnight instead: with 02:00 to 03:00 skipped, 02:30 is 150 minutes
    // after midnight, so 03:30.
    if (!result.isValid())
        result = QDateTime(day, QTime(0, 0)).addSecs(inDay * 60);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

std::optional<QDateTime> nextWeeklyOccurrence(const QDateTime& now, int weekday, qint64 hour, qint64 minute)
{
    if (weekday < 1 || weekday > 7 || !inRange(hour, minute))
        return std::nullopt;
    // The first candidate may lie days before now when the time carries backwards (a negative hour).
    const qint64 carriedBack = std::max<qint64>(0, -floorDiv(hour * 60 + minute, minutesPerDay));
    const QDate today = now.date();
    // Eight days past the carry cover a full week even when today's time has already gone by: on
    // Wednesday at 10:00, Wednesday 09:00 is found at offset 7.
    for (qint64 offset = 0; offset <= carriedBack + 8; ++offset) {
        const auto candidate = localDateTimeAt(today.addDays(offset), hour, minute);
        if (!candidate)
            return std::nullopt;
        // Tests the day the candidate lands on, so 25:00 for Monday is Monday 01:00, reached from
        // Sunday.
        if (candidate->date().dayOfWeek() == weekday && *candidate > now)
            return candidate;
    }
    return std::nullopt;
}

} // namespace tavrik::domain
