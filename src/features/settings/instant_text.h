#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace tavrik::ui {

// An instant from the server ("2026-03-01T09:00:00Z") in local time, or none when it cannot be read.
std::optional<QDateTime> localInstant(const QString& isoText);

// Abbreviated month and day, then 24-hour hours and minutes, in the locale's language with the digits
// 0 to 9: "Mar 1 09:05", "1 مارس 09:05".
QString monthDayTime(const QDateTime& local, const QLocale& locale);

} // namespace tavrik::ui
