#pragma once

#include "platform/sql/changes.h"
#include "platform/shared_value.h"
#include "platform/sql/worker.h"

#include <QObject>
#include <QSet>

#include <functional>

namespace tavrik::sql {

class Database;

// A query that runs again whenever one of its tables changes. Changes within one turn of the event
// loop coalesce into one run; a change during a run queues exactly one more. Deleting it ends it.
class LiveQueryBase : public QObject {
    Q_OBJECT
public:
    ~LiveQueryBase() override;
    const QSet<QString>& tables() const { return m_tables; }
    // Asks for a fresh result, read whole, at the next turn of the event loop.
    void invalidate();
    // Starts the first whole read at once, so that the store reads while the interface that asked is
    // still being built; its result still arrives through the event loop.
    void readFirst();
    // The same after writes that changed what is given; a query that can follow the changed rows alone
    // does so.
    void invalidate(const Changes& changes);
    // Whether the result shown is only the first part of a long first read, the rest still being read.
    bool isPartial() const { return m_partial; }

signals:
    // A new result is available.
    void changed();
    void failed(const QString& message);

protected:
    LiveQueryBase(Database* database, QSet<QString> tables);
    Database* database() const { return m_database; }
    virtual void start() = 0;
    // Whether a run after a write reads only the rows it names, so that its cost follows the write.
    virtual bool followsRows() const { return false; }
    // Called by the subclass when a run has ended; a part shown before is then replaced.
    void runFinished();
    void markPartial() { m_partial = true; }
    // What changed since the last run began, and whether it must be read whole; both are cleared.
    Changes takeChanges();
    bool takeWholeRun() { return std::exchange(m_wholeRun, false); }
    // The next run, whenever it comes, reads the whole result.
    void markWholeRun() { m_wholeRun = true; }
    // Queues the end of a run that came inside readFirst and says so: ended at once, a first read would
    // publish or fail before whoever made the query could connect to it.
    bool endsLater(std::function<void()> end);
    // Ends a run that failed.
    void fail(const QString& message);

private:
    friend class Database;
    void schedule();
    void runNow();

    Database* m_database;
    QSet<QString> m_tables;
    bool m_scheduled = false;
    bool m_running = false;
    bool m_dirty = false;
    bool m_wholeRun = true;
    bool m_readingFirst = false;
    bool m_partial = false;
    Changes m_changes;
};

template <class T>
class LiveQuery : public LiveQueryBase {
public:
    using Query = std::function<T(Connection&)>;

    LiveQuery(Database* database, QSet<QString> tables, Query query)
        : LiveQueryBase(database, std::move(tables))
        , m_query(std::move(query))
    {
    }

    // The latest result, shared with whoever holds it: a new result replaces it, never changes it.
    const SharedValue<T>& value() const { return m_value; }

protected:
    // Runs the whole query and takes its result.
    void start() override;
    // Makes a result the current one and announces it.
    void publish(std::shared_ptr<const T> fresh);

    Query m_query;
    SharedValue<T> m_value;
};

} // namespace tavrik::sql
