#pragma once

#include "data/db/app_database.h"
#include "data/repository/repository_support.h"
#include "data/repository/task_placement.h"
#include "platform/clock.h"

#include <mutex>

namespace tavrik::repo {

// What every part of the repository shares: the store, the clock, the active-space cache, and the
// helpers that run inside a job on the store's worker.
class RepositoryContext : public std::enable_shared_from_this<RepositoryContext> {
public:
    RepositoryContext(db::AppDatabase& store, const Clock& clock);

    db::AppDatabase& store() const { return m_store; }
    QDateTime now() const { return m_clock.now(); }

    // One public write is one job in one transaction, so its rows and its queued changes commit
    // together or not at all. The body is called as body(context, connection).
    template <class F>
    auto write(F body)
    {
        return m_store.run([self = shared_from_this(), body = std::move(body)](sql::Connection& db) {
            return db.transaction([&] { return body(*self, db); });
        });
    }

    template <class F>
    auto read(F body)
    {
        return m_store.run([self = shared_from_this(), body = std::move(body)](sql::Connection& db) {
            return body(*self, db);
        });
    }

    // A live query over the tables; the query is called as query(context, connection).
    template <class T, class F>
    std::unique_ptr<sql::LiveQuery<T>> watch(const QStringList& tables, F query)
    {
        return m_store.watch<T>(
            tables, [self = shared_from_this(), query = std::move(query)](sql::Connection& db) -> T {
                return query(*self, db);
            });
    }

    // The cached active space, or the stored one ("work" when none is stored, cached but not stored).
    QString activeSpace(sql::Connection& db);
    void cacheActiveSpace(const QString& space);
    std::optional<QString> cachedActiveSpace() const;

    // Inside a job.
    static void enqueue(sql::Connection& db, const QString& entity, const QString& entityId,
                        const QString& op, const Json& payload, const QDateTime& at);
    // The same for a row whose list or project the caller read in this job and found writable, so the
    // store need not look for it again.
    static void enqueueWritable(sql::Connection& db, const QString& entity, const QString& entityId,
                                const QString& op, const Json& payload, const QDateTime& at);
    static void enqueueDelete(sql::Connection& db, const QString& entity, const QString& entityId,
                              const QDateTime& at);
    // Replaces the stored row with the same id; writes nothing when there is none. The caller still
    // queues its change, so an edit or a restore made after a sync removed the row reaches the server.
    // For a row read inside the same job: a caller's older copy would undo what changed since.
    template <class T>
    static void replaceRow(sql::Connection& db, const typename T::Record& row)
    {
        sql::replace<T>(db, row);
    }
    // The row as stored at the moment of writing, or the caller's copy when none is stored.
    template <class T>
    static typename T::Record storedOr(sql::Connection& db, const typename T::Record& copy)
    {
        return sql::selectById<T>(db, copy.id).value_or(copy);
    }
    // Applies the changes to the row as stored at the moment of writing, so that a window or program
    // holding an older copy never undoes what changed since in the other fields; returns the row as
    // written (and as the caller queues it). Without a stored row it is the caller's copy, as replaceRow.
    template <class T>
    static typename T::Record updateRow(sql::Connection& db, const typename T::Record& copy,
                                        const typename T::Record::Changes& changes)
    {
        const typename T::Record row = storedOr<T>(db, copy).copyWith(changes);
        replaceRow<T>(db, row);
        return row;
    }
    // Hands out the next value of the "ord" counter (101 first).
    static qint64 nextOrd(sql::Connection& db);
    // The same when the counter is known to be stored with that value: nothing is read.
    static qint64 nextOrdAfter(sql::Connection& db, qint64 stored);
    // A position after every live task of the list that also advances the counter.
    qint64 nextTaskPosition(sql::Connection& db, const QString& listId)
    {
        return m_placement.nextPosition(db, listId);
    }
    // What adding a task to a list reads, kept between calls on the worker.
    TaskPlacement& taskPlacement() { return m_placement; }
    // Bumps the list's updated time and queues it; nothing is queued when there is no such list. `at` is
    // the time of the change that touches it, so the queue shows the two as one change of the user's.
    static void touchList(sql::Connection& db, const QString& listId, const QDateTime& at);
    // The same for a list row the job has already read and not changed since: no second read.
    static void touchList(sql::Connection& db, const db::TaskList& list, const QDateTime& at);
    // Bumps the project's updated time only; nothing is queued.
    void touchProject(sql::Connection& db, const QString& projectId) const;
    // The task states of the stored project (deleted or not); none without a project.
    static QStringList statesOf(sql::Connection& db, const QString& projectId);

private:
    db::AppDatabase& m_store;
    const Clock& m_clock;
    mutable std::mutex m_spaceMutex;
    std::optional<QString> m_activeSpace;
    TaskPlacement m_placement;
};

} // namespace tavrik::repo
