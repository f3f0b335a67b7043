#pragma once

#include "data/db/gen/tables.h"
#include "l10n/gen/app_localizations.h"

#include <QDateTime>
#include <QStringList>

namespace tavrik::domain {

// The morning briefing of the active space: what the Today list holds for the day and which ongoing
// projects had no update yesterday.
struct BriefingData {
    // The day it was computed for (local midnight).
    QDateTime date;
    // Open tasks of the main list planned for today or earlier.
    int dueCount = 0;
    // Due tasks with a carry day above 0.
    int carriedCount = 0;
    // The largest carry day among the due tasks, 0 when none.
    int oldestCarryDay = 0;
    // Due tasks that came from the calendar.
    int calendarCount = 0;
    QStringList staleProjectNames;

    bool operator==(const BriefingData&) const = default;

    // Nothing to report.
    bool isQuiet() const;
    // Up to four lines, or the clean-slate line alone, in the language of the messages.
    QStringList lines(const AppLocalizations& messages) const;

    // 0 for a task never carried; otherwise the calendar days since it was first carried plus one, so
    // a task carried since yesterday is on day 2.
    static int carryDays(const db::Task& task, const QDateTime& today);
    static int carryDays(const db::Task& task, const QDate& today);
    static int carryDays(const QDate& carriedSince, const QDate& today);
};

} // namespace tavrik::domain
