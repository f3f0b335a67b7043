#include "data/repository/task_positions.h"

namespace tavrik::repo {

qint64 TaskPositions::largest(sql::Connection& db, const QString& listId)
{
    const sql::ChangeStamp stamp = sql::changeStamp(db);
    if (stamp != m_stamp) {
        m_lists.clear();
        m_stamp = stamp;
    }
    const auto kept = m_lists.constFind(listId);
    if (kept != m_lists.cend() && stillLast(db, listId, *kept))
        return kept->position;
    const auto row = db.selectOne(
        QStringLiteral(
            "SELECT COALESCE(MAX(position), 0) FROM tasks WHERE list_id = ? AND deleted_at IS NULL"),
        {listId});
    return row ? sql::integerOf(row->at(0)) : 0;
}

void TaskPositions::placedLast(sql::Connection& db, const db::Task& task)
{
    if (!m_stamp)
        return;
    m_lists.insert(task.listId, Last{task.id, task.position});
    m_stamp = sql::changeStamp(db);
}

// The task that was placed last may since have been rolled back with the transaction that stored it.
bool TaskPositions::stillLast(sql::Connection& db, const QString& listId, const Last& last) const
{
    return db
        .selectOne(QStringLiteral("SELECT 1 FROM tasks WHERE id = ? AND list_id = ? AND position = ? "
                                  "AND deleted_at IS NULL"),
                   {last.taskId, listId, sql::toValue(last.position)})
        .has_value();
}

} // namespace tavrik::repo
