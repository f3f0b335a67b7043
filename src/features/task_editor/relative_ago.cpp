/*
 * Picks the largest fitting unit for the time passed and rounds down, testing from the shortest
 * range to the longest.
 */
#include "features/task_editor/relative_ago.h"

#include "l10n/gen/app_localizations.h"

namespace tavrik::ui {

QString relativeAgo(const AppLocalizations& l10n, const QDateTime& time, const QDateTime& now)
{
    const qint64 seconds = time.secsTo(now);
    const qint64 minutes = seconds / 60;
    const qint64 hours = seconds / 3600;
    const qint64 days = seconds / 86400;
    if (minutes < 1)
        return l10n.agoJustNow();
    if (hours < 1)
        return l10n.agoMinutes(int(minutes));
    if (hours < 24)
        return l10n.agoHours(int(hours));
    // Counts elapsed time, not calendar days: anything from 24 to just under 48 hours is
    // "yesterday".
    if (days == 1)
        return l10n.agoYesterday();
    if (days < 7)
        return l10n.agoDays(int(days));
    // Rounds down, so 13 days is 1 week and 29 days is 4 weeks.
    if (days < 30)
        return l10n.agoWeeks(int(days / 7));
    if (days < 365)
        return l10n.agoMonths(int(days / 30));
    return l10n.agoYears(int(days / 365));
}

} // namespace tavrik::ui
