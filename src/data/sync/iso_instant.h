#pragma once

#include <QtGlobal>

#include <optional>
#include <string_view>

namespace tavrik::sync {

// Milliseconds since the epoch of an ISO-8601 date-time that carries its zone, in the extended form
// the server writes: "2026-03-01T09:00:00Z", with an optional fraction of a second and "Z" or an
// offset such as "+02:00". Nothing for any other text, which is left to the general parser.
std::optional<qint64> parseZonedInstant(std::string_view text);

// A calendar date "2026-03-01" as its year, month and day; nothing for any other text.
struct CalendarDate {
    int year;
    int month;
    int day;
};
std::optional<CalendarDate> parseCalendarDate(std::string_view text);

} // namespace tavrik::sync
