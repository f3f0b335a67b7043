#include "data/domain/briefing.h"

#include "data/domain/recurring_template.h"

#include <algorithm>
#include <set>

namespace tavrik::domain {
namespace {

const QString shownKey = QStringLiteral("briefing_shown");
const QString dismissedKey = QStringLiteral("briefing_dismissed");

// Only the columns the count looks at, of the open tasks of the main list that have a day: at start the
// briefing's read runs before the main list's rows, and a whole record per task kept them waiting.
std::vector<db::Task> dueCandidates(sql::Connection& db, const QString& listId)
{
    const std::vector<sql::Row> rows =
        db.select(QStringLiteral(
                      "SELECT scheduled_date, is_recurring, origin_task_id, source, carried_since FROM tasks "
                      "WHERE list_id = ? AND deleted_at IS NULL AND done = 0 AND scheduled_date IS NOT NULL"),
                  {listId});
    std::vector<db::Task> tasks;
    tasks.reserve(rows.size());
    for (const sql::Row& row : rows) {
        db::Task& task = tasks.emplace_back();
        task.scheduledDate = sql::dateTimeOf(row.at(0));
        task.isRecurring = sql::booleanOf(row.at(1));
        if (!sql::isNull(row.at(2)))
            task.originTaskId = sql::textOf(row.at(2));
        if (!sql::isNull(row.at(3)))
            task.source = sql::textOf(row.at(3));
        if (!sql::isNull(row.at(4)))
            task.carriedSince = sql::dateTimeOf(row.at(4));
    }
    return tasks;
}

void countDueTasks(BriefingData& data, const std::vector<db::Task>& openTasks, const QDateTime& today)
{
    for (const db::Task& task : openTasks) {
        if (task.scheduledDate->date() > today.date() || isRecurringTemplate(task))
            continue;
        ++data.dueCount;
        if (task.source == QLatin1String("calendar"))
            ++data.calendarCount;
        const int carryDay = BriefingData::carryDays(task, today);
        if (carryDay > 0) {
            ++data.carriedCount;
            data.oldestCarryDay = std::max(data.oldestCarryDay, carryDay);
        }
    }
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

QFuture<BriefingData> computeBriefing(repo::Repository& repository)
{
    return repository.context()->read([](repo::RepositoryContext& context, sql::Connection& db) {
        BriefingData data;
        data.date = repo::dateOnly(context.now());
        if (const auto mainList = repo::RepositoryCore::mainList(context, db))
            countDueTasks(data, dueCandidates(db, mainList->id), data.date);
        data.staleProjectNames = staleProjectNames(db, context.activeSpace(db), data.date);
        return data;
    });
}

QFuture<std::optional<QDateTime>> briefingFirstShown(db::AppDatabase& store, const QDateTime& day,
                                                     bool record, const Clock& clock)
{
    const QString dayText = repo::isoDate(day);
    const QDateTime now = clock.now();
    return store.run([dayText, record, now](sql::Connection& db) -> std::optional<QDateTime> {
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
            return stored == dayText;
        });
}

QFuture<void> dismissBriefing(db::AppDatabase& store, const QDateTime& day)
{
    return store.setValue(dismissedKey, repo::isoDate(day));
}

} // namespace tavrik::domain
