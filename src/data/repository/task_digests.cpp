/*
 * Reads from the tasks table the small digests that stand in for whole records: the first tasks of
 * lists, the lists of given tasks, day states and projects with done work. The two day state
 * readers share one column list and one row decoder, so a full read and a later read of changed
 * tasks yield states that can be compared and merged.
 */
#include "data/repository/task_digests.h"

#include "platform/sql/table.h"

#include <QSet>

namespace tavrik::repo {

// Runs one limited query for each list, so the result follows the order of listIds. A list without
// live tasks gets no entry, which leaves the result shorter than listIds.
std::vector<ListCardTasks> readListCardTasks(sql::Connection& db, const QStringList& listIds, int firstCount)
{
    // The index of live tasks by list holds them in the order stored: no list is sorted.
    const QString first =
        QStringLiteral("WHERE list_id = ? AND deleted_at IS NULL ORDER BY rowid LIMIT %1").arg(firstCount);
    std::vector<ListCardTasks> lists;
    for (const QString& listId : listIds) {
        std::vector<db::Task> tasks = sql::select<db::TasksTable>(db, first, {listId});
        if (!tasks.empty())
            lists.push_back({listId, std::move(tasks)});
    }
    return lists;
}

QSet<QString> readListsOf(sql::Connection& db, const QSet<QString>& taskIds)
{
    QSet<QString> lists;
    for (const QString& id : taskIds) {
        if (const auto row = db.selectOne(QStringLiteral("SELECT list_id FROM tasks WHERE id = ?"), {id}))
            lists.insert(sql::textOf(row->at(0)));
    }
    return lists;
}

namespace {

// The readers below take columns by position, 0 for rowid to 9 for live, so a new column belongs
// at the end. The CASE yields the numbers of Origin: 0 none, 1 empty, 2 set. A null source makes
// the comparison null, which coalesce turns into 0.
const QString dayStateColumns =
    QStringLiteral("SELECT rowid, id, list_id, done, scheduled_date, carried_since, is_recurring, "
                   "CASE WHEN origin_task_id IS NULL THEN 0 WHEN origin_task_id = '' THEN 1 ELSE 2 END, "
                   "coalesce(source = 'calendar', 0), deleted_at IS NULL FROM tasks ");

DayState dayStateOf(const sql::Statement& row)
{
    const auto secondsOrUnset = [&row](int column) {
        return row.isNull(column) ? DayState::unset : row.integer(column);
    };
    return {.rowid = row.integer(0),
            .scheduled = secondsOrUnset(4),
            .carried = secondsOrUnset(5),
            .done = row.integer(3) != 0,
            .isRecurring = row.integer(6) != 0,
            .origin = DayState::Origin(row.integer(7)),
            .fromCalendar = row.integer(8) != 0};
}

} // namespace

TaskDayStates readTaskDayStates(sql::Connection& db)
{
    // In the order of the index of live tasks by list, which holds each list's tasks by rowid.
    TaskDayStates::Builder states;
    // Ordering by list_id and then rowid is what Builder needs: a list's tasks in a row, with
    // rising rowids.
    db.query(dayStateColumns + QStringLiteral("WHERE deleted_at IS NULL ORDER BY list_id, rowid"), {},
             [&states](const sql::Statement& row) { states.add(row.utf8(2), dayStateOf(row), row.utf8(1)); });
    return states.finish();
}

// Deleted rows come back with live false, so that withChanges can take them out; an id without a
// row adds nothing.
std::vector<StoredDayState> readTaskDayStatesOf(sql::Connection& db, const QSet<QString>& ids)
{
    std::vector<StoredDayState> stored;
    const QString byId = dayStateColumns + QStringLiteral("WHERE id = ?");
    for (const QString& id : ids) {
        db.query(byId, {id}, [&](const sql::Statement& row) {
            stored.push_back({row.text(1), row.text(2), dayStateOf(row), row.integer(9) != 0});
        });
    }
    return stored;
}

std::vector<QString> readProjectsWithDoneTasks(sql::Connection& db)
{
    std::vector<QString> projects;
    db.query(QStringLiteral("SELECT DISTINCT project_id FROM tasks "
                            "WHERE project_id IS NOT NULL AND done = 1 AND deleted_at IS NULL"),
             {}, [&projects](const sql::Statement& row) { projects.push_back(row.text(0)); });
    return projects;
}

} // namespace tavrik::repo
