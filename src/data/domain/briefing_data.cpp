/*
 * Turns the briefing's counts into the lines that are shown, and works out carry days. Each count
 * above 0 gives one line, in a fixed order, and the clean-slate line appears only when all of them
 * are empty.
 */
#include "data/domain/briefing_data.h"

#include <algorithm>

namespace tavrik::domain {
namespace {

constexpr qsizetype namesShown = 3;

} // namespace

bool BriefingData::isQuiet() const
{
    return dueCount == 0 && carriedCount == 0 && calendarCount == 0 && staleProjectNames.isEmpty();
}

QStringList BriefingData::lines(const AppLocalizations& messages) const
{
    if (isQuiet())
        return {messages.briefingCleanSlate()};
    QStringList result;
    if (dueCount > 0)
        result << messages.briefingDueToday(dueCount);
    if (carriedCount > 0)
        result << messages.briefingCarriedOver(carriedCount, oldestCarryDay);
    if (calendarCount > 0)
        result << messages.briefingCalendarEvents(calendarCount);
    // The number covers all the projects but the names only the first three: five stale projects
    // give 5 and three names.
    if (!staleProjectNames.isEmpty())
        result << messages.briefingStaleProjects(
            int(staleProjectNames.size()),
            staleProjectNames.first(std::min(namesShown, staleProjectNames.size()))
                .join(QStringLiteral(", ")));
    return result;
}

// Calendar days, not spans of 24 hours: a day with a change of the clock is a day all the same.
int BriefingData::carryDays(const db::Task& task, const QDateTime& today)
{
    return carryDays(task, today.date());
}

int BriefingData::carryDays(const db::Task& task, const QDate& today)
{
    return task.carriedSince ? carryDays(task.carriedSince->date(), today) : 0;
}

int BriefingData::carryDays(const QDate& carriedSince, const QDate& today)
{
    // Carried since Monday, a task is on day 3 on Wednesday: 2 days plus one. The same day, a
    // later one or an invalid date gives 0.
    const qint64 days = carriedSince.daysTo(today);
    return days > 0 ? int(days + 1) : 0;
}

} // namespace tavrik::domain
