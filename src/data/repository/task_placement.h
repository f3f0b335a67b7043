#pragma once

#include "data/db/gen/tables.h"
#include "platform/sql/change_stamp.h"

#include <QHash>

#include <optional>

namespace tavrik::repo {

// What adding a task to a list reads of the store, kept on the writer between calls, so that tasks added
// one after another read nothing twice: each list's row and largest live position, the "ord" counter, and
// the second at which this writer last touched each list. The index of tasks by list and position finds
// a list's end, but from there the lookup steps back over every deleted task, and deleted tasks stay in
// the table.
// All of it is dropped as soon as anything else may have changed it: another connection's commit (another
// window, or another program on the same file), any other write of this connection (moves, reorders,
// deletions, list changes, pulls, pushes), or the rollback of the job that kept it. Used only inside jobs
// on the store's worker.
class TaskPlacement {
public:
    struct Place {
        // After every live task of the list and past the counter, which it advances.
        qint64 position = 0;
        // The list's row, deleted or not; none without one.
        std::optional<db::TaskList> list;
    };

    // Where a task added to the end of the list goes.
    qint64 nextPosition(sql::Connection& db, const QString& listId);
    // The same with the list's row, for a task that takes its colour and role from its list.
    Place place(sql::Connection& db, const QString& listId);
    // Bumps the list's updated time and queues the list, as RepositoryContext::touchList does, unless this
    // writer did so at the same stored second with nothing written since: the row then holds that time and
    // the queue that change already, and the server is sent only the last queued change of a row, so a
    // second one would tell it nothing. Called between place() and placedLast() of the same job.
    void touchList(sql::Connection& db, const db::TaskList& list, const QDateTime& at);
    // Records a task that the job has just stored at the end of its list. Call it once the job's writes
    // since place() are done, when they are this task, its queued change and the touch of its list.
    void placedLast(sql::Connection& db, const db::Task& task);

private:
    // Drops everything kept when the file may have changed since the last job kept it.
    void revalidate(sql::Connection& db);
    qint64 advance(sql::Connection& db, const QString& listId);

    std::optional<sql::ChangeStamp> m_stamp;
    // The counter's value as stored, once this writer has read or written it.
    std::optional<qint64> m_ord;
    QHash<QString, qint64> m_largest;
    QHash<QString, std::optional<db::TaskList>> m_lists;
    // The stored second of this writer's last touch of each list.
    QHash<QString, qint64> m_touched;
};

} // namespace tavrik::repo
