#pragma once

#include "data/db/gen/tables.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// When a meeting takes place: its meeting time, else the moment the note was made.
QDateTime meetingTime(const db::Note& note);

// Whole minutes of a duration, halves away from zero; none for no duration or one of 0 s or less.
std::optional<qint64> durationMinutes(const std::optional<qint64>& seconds);

// The minutes field's text for a stored duration: its whole minutes, or empty without a duration.
QString minutesText(const std::optional<qint64>& seconds);

// "45 min" or "2 h 05 min"; none without a duration.
std::optional<QString> formatDuration(const AppLocalizations& l10n, const std::optional<qint64>& seconds);

// The meeting's day and time in local time, "Thu, Mar 12 · 14:30".
QString meetingWhen(const AppLocalizations& l10n, const QString& language, const db::Note& note);

// A day with its year, "Thu, Mar 12, 2026".
QString meetingDayWithYear(const QDate& day, const QString& language);

// A time of day on 24 hours, "14:30".
QString meetingClock(const QTime& time);

} // namespace tavrik::ui
