#include "platform/sql/database.h"

#include <QMetaObject>
#include <QPointer>

#include <utility>

namespace tavrik::sql {
namespace {

// Moves with every commit of another connection to the file, never with this connection's own.
qint64 dataVersion(Connection& db)
{
    const auto row = db.selectOne(QStringLiteral("PRAGMA data_version"));
    return row ? integerOf(row->at(0)) : 0;
}

// A writer appends to the journal before its commit shows, and nothing on disk tells when it does. The
// write lock is held until then: taking it for a moment lets the writer just heard finish first.
void letWriterFinish(Connection& db)
{
    try {
        db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        db.exec(QStringLiteral("ROLLBACK"));
    } catch (const Error&) {
        // Still busy, or a file this connection may not write: the look sees what shows now, and the
        // writer's next append is heard again.
    }
}

} // namespace

Database::Database(Worker::Opener opener, QObject* parent)
    : QObject(parent)
    , m_worker(withChangeListener(std::move(opener)))
{
}

Database::Database(Worker::Opener opener, Worker::Opener readerOpener, QObject* parent)
    : Database(std::move(opener), parent)
{
    m_reader = std::make_unique<Worker>([this, readerOpener] {
        m_worker.run([this](Connection& writer) { checkpointOnReader(writer); }).waitForFinished();
        return readerOpener();
    });
    m_asideReader = std::make_unique<Worker>([this, readerOpener = std::move(readerOpener)] {
        m_worker.run([](Connection&) {}).waitForFinished();
        return readerOpener();
    });
}

void Database::checkpointOnReader(Connection& writer)
{
    {
        std::lock_guard lock(m_checkpointMutex);
        m_journalCopies.setReaderCopies(true);
    }
    writer.setJournalListener([this, &writer](int frames) {
        {
            std::lock_guard lock(m_checkpointMutex);
            // Asked under the lock: once the reader is closing, no copy is posted to it.
            const JournalCopies::Copy copy = m_journalCopies.afterCommit(frames);
            if (copy == JournalCopies::Copy::OnReader) {
                m_reader->run([this](Connection& reader) {
                    const std::optional<int> copied = reader.checkpoint();
                    std::lock_guard lock(m_checkpointMutex);
                    m_journalCopies.copied(JournalCopies::Copy::OnReader, copied);
                });
            }
            if (copy != JournalCopies::Copy::OnWriter)
                return;
        }
        const std::optional<int> copied = writer.checkpoint();
        std::lock_guard lock(m_checkpointMutex);
        m_journalCopies.copied(JournalCopies::Copy::OnWriter, copied);
    });
}

void Database::stopCheckpointsOnReader()
{
    std::lock_guard lock(m_checkpointMutex);
    m_journalCopies.setReaderCopies(false);
}

QFuture<void> Database::close()
{
    if (!m_reader)
        return m_worker.close();
    stopCheckpointsOnReader();
    // The writer is closed after the readers, whose first open may wait for the writer's.
    return m_asideReader->close()
        .then([this] { return m_reader->close(); })
        .unwrap()
        .then([this] { return m_worker.close(); })
        .unwrap();
}

Database::~Database()
{
    stopCheckpointsOnReader();
    for (LiveQueryBase* live : std::as_const(m_liveQueries))
        live->m_database = nullptr;
}

Worker::Opener Database::withChangeListener(Worker::Opener opener)
{
    return [this, opener = std::move(opener)] {
        std::unique_ptr<Connection> connection = opener();
        m_dataVersion = dataVersion(*connection);
        // Commits happen on the worker thread; live queries belong to this object's thread.
        QPointer<Database> self(this);
        connection->setChangeListener([self](const Changes& changes) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, changes] {
                    if (self)
                        self->markChanged(changes);
                },
                Qt::QueuedConnection);
        });
        return connection;
    };
}

QFuture<bool> Database::changedElsewhere()
{
    return run([this](Connection& db) {
        letWriterFinish(db);
        const qint64 version = dataVersion(db);
        return std::exchange(m_dataVersion, version) != version;
    });
}

void Database::markChanged(const QSet<QString>& tables)
{
    Changes changes;
    for (const QString& table : tables)
        changes.markTable(table);
    markChanged(changes);
}

void Database::markChanged(const Changes& changes)
{
    if (changes.isEmpty())
        return;
    // The one worker runs jobs in the order asked: queries that follow the written rows go first, so that
    // what the user just changed (a ticked row) is not held up behind whole reads of other screens.
    for (const bool followers : {true, false}) {
        for (LiveQueryBase* live : std::as_const(m_liveQueries)) {
            if (live->followsRows() == followers && changes.touches(live->tables()))
                live->invalidate(changes);
        }
    }
    emit tablesChanged(changes.tables());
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
    m_wholeRun = true;
    m_changes.clear();
    schedule();
}

void LiveQueryBase::invalidate(const Changes& changes)
{
    if (!m_wholeRun)
        m_changes.merge(changes);
    schedule();
}

void LiveQueryBase::readFirst()
{
    if (m_scheduled || m_running || !m_database) {
        invalidate();
        return;
    }
    m_wholeRun = true;
    m_changes.clear();
    m_running = true;
    m_readingFirst = true;
    start();
    m_readingFirst = false;
}

bool LiveQueryBase::endsLater(std::function<void()> end)
{
    if (!m_readingFirst)
        return false;
    QMetaObject::invokeMethod(this, std::move(end), Qt::QueuedConnection);
    return true;
}

void LiveQueryBase::fail(const QString& message)
{
    if (endsLater([this, message] { fail(message); }))
        return;
    runFinished();
    emit failed(message);
}

Changes LiveQueryBase::takeChanges()
{
    return std::exchange(m_changes, {});
}

void LiveQueryBase::schedule()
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
    m_partial = false;
    if (std::exchange(m_dirty, false))
        schedule();
}

} // namespace tavrik::sql
