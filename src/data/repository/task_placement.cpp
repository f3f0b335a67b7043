/*
 * Keeps end-of-list positions, list rows and the counter in memory, so that a run of added tasks
 * reads each of them once. nextPosition and place start with revalidate, which drops them when the
 * change stamp differs from the kept one. The job's own writes move that stamp too, so placedLast
 * takes a new one after them; a job that leaves it out makes the next call read everything again.
 */
#include "data/repository/task_placement.h"

#include "data/repository/repository_context.h"

namespace tavrik::repo {

void TaskPlacement::revalidate(sql::Connection& db)
{
    const sql::ChangeStamp stamp = sql::changeStamp(db);
    if (stamp == m_stamp)
        return;
    m_ord.reset();
    m_largest.clear();
    m_lists.clear();
    m_touched.clear();
    m_stamp = stamp;
}

qint64 TaskPlacement::advance(sql::Connection& db, const QString& listId)
{
    auto largest = m_largest.constFind(listId);
    if (largest == m_largest.cend()) {
        const auto row = db.selectOne(
            QStringLiteral(
                "SELECT COALESCE(MAX(position), 0) FROM tasks WHERE list_id = ? AND deleted_at IS NULL"),
            {listId});
        largest = m_largest.insert(listId, row ? sql::integerOf(row->at(0)) : 0);
    }
    // The kept counter saves reading it back. The position is the larger of the counter and the
    // largest live position plus one: with 7 and a counter of 5 it is 8, with 3 and 5 it is 5.
    const qint64 counter =
        m_ord ? RepositoryContext::nextOrdAfter(db, *m_ord) : RepositoryContext::nextOrd(db);
    m_ord = counter;
    return *largest >= counter ? *largest + 1 : counter;
}

qint64 TaskPlacement::nextPosition(sql::Connection& db, const QString& listId)
{
    revalidate(db);
    return advance(db, listId);
}

TaskPlacement::Place TaskPlacement::place(sql::Connection& db, const QString& listId)
{
    revalidate(db);
    const qint64 position = advance(db, listId);
    // A list without a row is kept as none, so it is looked up only once as well.
    auto list = m_lists.constFind(listId);
    if (list == m_lists.cend())
        list = m_lists.insert(listId, sql::selectById<db::TaskListsTable>(db, listId));
    return {position, *list};
}

void TaskPlacement::touchList(sql::Connection& db, const db::TaskList& list, const QDateTime& at)
{
    // Compared as stored: two times within one second are one time to the row and to the server.
    const sql::Value stored = sql::toValue(at);
    const qint64 second = sql::integerOf(stored);
    const auto touched = m_touched.constFind(list.id);
    if (touched != m_touched.cend() && *touched == second)
        return;
    RepositoryContext::touchList(db, list, at);
    m_touched.insert(list.id, second);
    // The kept row takes the time as stored, so that the next place() returns what a fresh read
    // would.
    const auto kept = m_lists.find(list.id);
    if (kept != m_lists.end() && *kept)
        (*kept)->updatedAt = sql::dateTimeOf(stored);
}

void TaskPlacement::placedLast(sql::Connection& db, const db::Task& task)
{
    if (!m_stamp)
        return;
    m_largest.insert(task.listId, task.position);
    m_stamp = sql::changeStamp(db, m_stamp->dataVersion);
}

} // namespace tavrik::repo
