/*
 * Answers the largest live position of a list from memory while the change stamp is unchanged, and
 * from the table otherwise. placedLast records the new end and renews the stamp.
 */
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
    if (kept != m_lists.cend())
        return *kept;
    const auto row = db.selectOne(
        QStringLiteral(
            "SELECT COALESCE(MAX(position), 0) FROM tasks WHERE list_id = ? AND deleted_at IS NULL"),
        {listId});
    // The value read is not kept: only placedLast fills the map.
    return row ? sql::integerOf(row->at(0)) : 0;
}

void TaskPositions::placedLast(sql::Connection& db, const db::Task& task)
{
    if (!m_stamp)
        return;
    m_lists.insert(task.listId, task.position);
    m_stamp = sql::changeStamp(db, m_stamp->dataVersion);
}

} // namespace tavrik::repo
