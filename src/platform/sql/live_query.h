#pragma once

#include "platform/sql/worker.h"

#include <QObject>
#include <QSet>

namespace tavrik::sql {

class Database;

// A query that runs again whenever one of its tables changes. Changes within one turn of the event
// loop coalesce into one run; a change during a run queues exactly one more. Deleting it ends it.
class LiveQueryBase : public QObject {
    Q_OBJECT
public:
    ~LiveQueryBase() override;
    const QSet<QString>& tables() const { return m_tables; }
    // Asks for a fresh result at the next turn of the event loop.
    void invalidate();

signals:
    // A new result is available.
    void changed();
    void failed(const QString& message);

protected:
    LiveQueryBase(Database* database, QSet<QString> tables);
    Database* database() const { return m_database; }
    virtual void start() = 0;
    // Called by the subclass when a run has ended.
    void runFinished();

private:
    friend class Database;
    void runNow();

    Database* m_database;
    QSet<QString> m_tables;
    bool m_scheduled = false;
    bool m_running = false;
    bool m_dirty = false;
};

template <class T>
class LiveQuery final : public LiveQueryBase {
public:
    using Query = std::function<T(Connection&)>;

    LiveQuery(Database* database, QSet<QString> tables, Query query)
        : LiveQueryBase(database, std::move(tables))
        , m_query(std::move(query))
    {
    }

    const std::optional<T>& value() const { return m_value; }

private:
    void start() override;

    Query m_query;
    std::optional<T> m_value;
};

} // namespace tavrik::sql
