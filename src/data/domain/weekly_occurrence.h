#pragma once

#include <QDateTime>

#include <optional>

namespace tavrik::domain {

// The local date-time of a day at hour:minute. Out-of-range values carry over like a clock would
// (25:00 is 01:00 of the next day); a time that the clock skips at a change to summer time moves
// forward by the length of the gap. Nothing when the result lies outside the calendar.
std::optional<QDateTime> localDateTimeAt(const QDate& date, qint64 hour, qint64 minute);

// The first hour:minute on the weekday (1 = Monday to 7 = Sunday) strictly after now, stepping by
// calendar days so the wall-clock time holds across changes of the clock. Nothing for a weekday
// outside 1 to 7.
std::optional<QDateTime> nextWeeklyOccurrence(const QDateTime& now, int weekday, qint64 hour, qint64 minute);

} // namespace tavrik::domain
