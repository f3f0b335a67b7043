#pragma once

#include "data/db/gen/tables.h"
#include "platform/sql/change_stamp.h"

#include <QHash>

#include <optional>

namespace tavrik::repo {

// The largest live task position of each list that recently received a task, so that adding a task
// to the end of a long list does not look it up each time: the index of tasks by list and position
// finds the list's end, but from there the lookup steps back over every deleted task, and deleted
// tasks stay in the table.
// What is kept is dropped as soon as anything else may have moved a position: another connection's
// commit, any other write of this connection (moves, reorders, deletions, pulls), or the rollback of
// the task that set it. Used only inside jobs on the store's worker.
class TaskPositions {
public:
    // The largest position among the live tasks of the list; 0 when it has none.
    qint64 largest(sql::Connection& db, const QString& listId);
    // Records a task that the job has just stored at the end of its list. Call it once the job's
    // writes since largest() are done, when this task is the only task row they wrote.
    void placedLast(sql::Connection& db, const db::Task& task);

private:
    std::optional<sql::ChangeStamp> m_stamp;
    QHash<QString, qint64> m_lists;
};

} // namespace tavrik::repo
