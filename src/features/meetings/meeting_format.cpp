/*
 * Turns a note's meeting time and its length in seconds into the values and texts that the meeting
 * views show. The minutes field and the readable duration both start from the same rounded number
 * of minutes, so the two agree.
 */
#include "features/meetings/meeting_format.h"

#include "features/shared/day_labels.h"
#include "l10n/gen/app_localizations.h"

#include <cmath>

namespace tavrik::ui {

QDateTime meetingTime(const db::Note& note)
{
    return note.meetingAt.value_or(note.createdAt);
}

std::optional<qint64> durationMinutes(const std::optional<qint64>& seconds)
{
    if (!seconds || *seconds <= 0)
        return std::nullopt;
    // Less than half a minute rounds to 0, so a result can be present and still be 0: 29 s give 0,
    // 30 s give 1 and 90 s give 2.
    return std::llround(static_cast<double>(*seconds) / 60.0);
}

QString minutesText(const std::optional<qint64>& seconds)
{
    const std::optional<qint64> minutes = durationMinutes(seconds);
    return minutes ? QString::number(*minutes) : QString();
}

std::optional<QString> formatDuration(const AppLocalizations& l10n, const std::optional<qint64>& seconds)
{
    const std::optional<qint64> minutes = durationMinutes(seconds);
    if (!minutes)
        return std::nullopt;
    if (*minutes < 60)
        return l10n.meetingDurationMinutes(int(*minutes));
    // 125 minutes give 2 hours and a remainder of 5, padded to "05".
    return l10n.meetingDurationHours(int(*minutes / 60),
                                     QStringLiteral("%1").arg(*minutes % 60, 2, 10, QLatin1Char('0')));
}

QString meetingClock(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QString meetingWhen(const AppLocalizations& l10n, const QString& language, const db::Note& note)
{
    // Day and clock are taken from one local value, so they agree when the conversion moves the
    // time past midnight.
    const QDateTime local = meetingTime(note).toLocalTime();
    return l10n.meetingWhenText(weekdayMonthDayLabel(local.date(), language), meetingClock(local.time()));
}

QString meetingDayWithYear(const QDate& day, const QString& language)
{
    const bool arabic = language.startsWith(QLatin1String("ar"));
    return weekdayMonthDayLabel(day, language) + (arabic ? QStringLiteral(" ") : QStringLiteral(", ")) +
           QString::number(day.year());
}

} // namespace tavrik::ui
