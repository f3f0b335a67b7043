/*
 * Builds the day's briefing and keeps in the store when it was first shown and on which day it was
 * dismissed. computeBriefing takes the day once from the repository's clock, counts the tasks from
 * day states already in memory and reads only the list, the space and the projects from the
 * database. The shown and the dismissed entry each hold a single day, so writing a new day
 * replaces the old one, and an entry for another day counts as none.
 */
#include "data/domain/briefing.h"

#include "data/domain/recurring_template.h"

#include <algorithm>
#include <set>

namespace tavrik::domain {
namespace {

const QString shownKey = QStringLiteral("briefing_shown");
const QString dismissedKey = QStringLiteral("briefing_dismissed");

// The open tasks of the main list that have a day on or before today, counted by their distinct states.
void countDueTasks(BriefingData& data, const repo::DayTally& tasks, const QDateTime& today)
{
    const QDate day = today.date();
    tasks.forEach([&](const repo::DayState& task, int count) {
        if (task.done || task.scheduled == repo::DayState::unset ||
            sql::localDateTime(task.scheduled).date() > day || isRecurringTemplate(task))
            return;
        data.dueCount += count;
        if (task.fromCalendar)
            data.calendarCount += count;
        // A task never carried counts as due only. One carried since two days ago is on carry day
        // 3: if four tasks share that state, carriedCount grows by 4 and oldestCarryDay becomes at
        // least 3.
        const int carryDay = task.carried == repo::DayState::unset
                                 ? 0
                                 : BriefingData::carryDays(sql::localDateTime(task.carried).date(), day);
        if (carryDay > 0) {
            data.carriedCount += count;
            data.oldestCarryDay = std::max(data.oldestCarryDay, carryDay);
        }
    });
}

// Ongoing projects of the space without an update posted yesterday. Yesterday is the calendar day
// before today, which need not have begun 24 hours earlier.
QStringList staleProjectNames(sql::Connection& db, const QString& space, const QDateTime& today)
{
    const QDate yesterday = today.date().addDays(-1);
    const auto projects = sql::select<db::ProjectsTable>(
        db, QStringLiteral("WHERE deleted_at IS NULL AND status = 'ongoing' AND space = ?"), {space});
    const auto updates = sql::select<db::ProjectUpdatesTable>(
        db, QStringLiteral("WHERE deleted_at IS NULL AND created_at >= ?"),
        {sql::toValue(yesterday.startOfDay())});
    std::set<QString> updatedYesterday;
    for (const db::ProjectUpdate& update : updates) {
        // The query has no upper bound, so today's updates come back too and are passed over here:
        // a project updated only today is still stale.
        if (update.createdAt.date() == yesterday)
            updatedYesterday.insert(update.projectId);
    }
    QStringList names;
    for (const db::Project& project : projects) {
        if (!updatedYesterday.contains(project.id))
            names << project.name;
    }
    return names;
}

// Reads the entry that briefingFirstShown writes: the day, a bar, then milliseconds since the
// epoch. An entry in another form counts as not shown, so the next recording replaces it.
std::optional<QDateTime> shownOn(const std::optional<QString>& stored, const QString& day)
{
    if (!stored)
        return std::nullopt;
    const QStringList parts = stored->split(QLatin1Char('|'));
    if (parts.size() != 2 || parts[0] != day)
        return std::nullopt;
    bool isNumber = false;
    const qint64 msecs = parts[1].toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    const QDateTime shown = QDateTime::fromMSecsSinceEpoch(msecs);
    return shown.isValid() ? std::optional(shown) : std::nullopt;
}

} // namespace

QFuture<BriefingData> computeBriefing(repo::Repository& repository,
                                      std::shared_ptr<const repo::TaskDayStates> tasks)
{
    return repository.context()->read(
        [tasks = std::move(tasks)](repo::RepositoryContext& context, sql::Connection& db) {
            BriefingData data;
            data.date = repo::dateOnly(context.now());
            const auto mainList = repo::RepositoryCore::mainList(context, db);
            // Without a main list, or without day states for it, the task counts stay 0 and the
            // stale projects are still read.
            if (const repo::ListDayStates* ofMain = mainList && tasks ? tasks->list(mainList->id) : nullptr)
                countDueTasks(data, ofMain->tally(), data.date);
            data.staleProjectNames = staleProjectNames(db, context.activeSpace(db), data.date);
            return data;
        });
}

QFuture<std::optional<QDateTime>> briefingFirstShown(db::AppDatabase& store, const QDateTime& day,
                                                     bool record, const Clock& clock)
{
    const QString dayText = repo::isoDate(day);
    // The time is that of the call, not of the moment the store gets to the work. The clock itself
    // is not captured, so it need not live that long.
    const QDateTime now = clock.now();
    return store.run([dayText, record, now](sql::Connection& db) -> std::optional<QDateTime> {
        // A time already recorded for the day wins even with record set, so showing the briefing
        // again does not move it.
        if (const auto shown = shownOn(db::AppDatabase::getValue(db, shownKey), dayText))
            return shown;
        if (!record)
            return std::nullopt;
        db::AppDatabase::setValue(db, shownKey,
                                  dayText + QLatin1Char('|') + QString::number(now.toMSecsSinceEpoch()));
        return now;
    });
}

QFuture<bool> briefingDismissed(db::AppDatabase& store, const QDateTime& day)
{
    return store.getValue(dismissedKey)
        .then([dayText = repo::isoDate(day)](const std::optional<QString>& stored) {
            // A missing entry is unequal to every text, so it gives false.
            return stored == dayText;
        });
}

QFuture<void> dismissBriefing(db::AppDatabase& store, const QDateTime& day)
{
    return store.setValue(dismissedKey, repo::isoDate(day));
}

} // namespace tavrik::domain
