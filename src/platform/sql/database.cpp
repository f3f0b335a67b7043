#include "platform/sql/database.h"

#include <QMetaObject>
#include <QPointer>

namespace tavrik::sql {

Database::Database(Worker::Opener opener, QObject* parent)
    : QObject(parent)
    , m_worker(withChangeListener(std::move(opener)))
{
}

Database::~Database()
{
    for (LiveQueryBase* live : std::as_const(m_liveQueries))
        live->m_database = nullptr;
}

Worker::Opener Database::withChangeListener(Worker::Opener opener)
{
    return [this, opener = std::move(opener)] {
        std::unique_ptr<Connection> connection = opener();
        // Commits happen on the worker thread; live queries belong to this object's thread.
        QPointer<Database> self(this);
        connection->setChangeListener([self](const QSet<QString>& tables) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, tables] {
                    if (self)
                        self->markChanged(tables);
                },
                Qt::QueuedConnection);
        });
        return connection;
    };
}

void Database::markChanged(const QSet<QString>& tables)
{
    for (LiveQueryBase* live : std::as_const(m_liveQueries)) {
        if (live->tables().intersects(tables))
            live->invalidate();
    }
    emit tablesChanged(tables);
}

LiveQueryBase::LiveQueryBase(Database* database, QSet<QString> tables)
    : m_database(database)
    , m_tables(std::move(tables))
{
    m_database->m_liveQueries.insert(this);
}

LiveQueryBase::~LiveQueryBase()
{
    if (m_database)
        m_database->m_liveQueries.remove(this);
}

void LiveQueryBase::invalidate()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &LiveQueryBase::runNow, Qt::QueuedConnection);
}

void LiveQueryBase::runNow()
{
    m_scheduled = false;
    if (!m_database)
        return;
    if (m_running) {
        m_dirty = true;
        return;
    }
    m_running = true;
    start();
}

void LiveQueryBase::runFinished()
{
    m_running = false;
    if (std::exchange(m_dirty, false))
        invalidate();
}

} // namespace tavrik::sql
