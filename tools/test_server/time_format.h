#pragma once

#include <QtGlobal>

#include <optional>
#include <string>

namespace tavrik::testserver {

// UTC with three digits of milliseconds and "Z", the form of every instant the server sends.
std::string isoUtc(qint64 epochMs);
// ISO-8601 date-time; a text without a zone counts as UTC here.
std::optional<qint64> parseInstant(const std::string& text);
// A calendar date, or a date-time whose date part is read.
bool isIsoDate(const std::string& text);
// Four-digit year, month and day of an instant, in UTC.
std::string isoDay(qint64 epochMs);

} // namespace tavrik::testserver
