#include "platform/sql/connection.h"

#include <sqlite3.h>

namespace tavrik::sql {

namespace {

// SQLite counts every allocation under a process-wide lock unless told not to before its first use; the
// store never reads those counts, and a bulk write allocates several times per row.
void configureSqliteOnce()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    Q_UNUSED(configured);
}

} // namespace

std::unique_ptr<Connection> Connection::open(const QString& path, std::chrono::milliseconds busyTimeout,
                                             const char* vfs)
{
    configureSqliteOnce();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, vfs);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw Error(QStringLiteral("cannot open %1: %2").arg(path, message), rc);
    }
    sqlite3_busy_timeout(db, int(busyTimeout.count()));
    sqlite3_extended_result_codes(db, 1);
    return std::unique_ptr<Connection>(new Connection(db));
}

Connection::Connection(sqlite3* db)
    : m_db(db)
{
}

Connection::~Connection()
{
    m_statements.clear();
    sqlite3_close(m_db);
}

void Connection::setJournalListener(std::function<void(int frames)> listener)
{
    m_journalListener = std::move(listener);
    sqlite3_wal_hook(
        m_db,
        [](void* self, sqlite3*, const char*, int frames) {
            static_cast<Connection*>(self)->m_journalListener(frames);
            return SQLITE_OK;
        },
        this);
}

std::optional<int> Connection::checkpoint()
{
    // A connection learns that the file keeps a write-ahead log with its first read; until then there
    // would be nothing to copy.
    selectOne(QStringLiteral("PRAGMA schema_version"));
    int copied = 0;
    if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, &copied) != SQLITE_OK)
        return std::nullopt;
    return copied;
}

void Connection::exec(const QString& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        throw Error(text, rc);
    }
}

Statement& Connection::prepare(const QString& sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, std::make_unique<Statement>(m_db, sql)).first;
    return *it->second;
}

std::vector<Row> Connection::select(const QString& sql, const std::vector<Value>& args)
{
    Statement& statement = prepare(sql);
    statement.bind(args);
    std::vector<Row> rows;
    while (statement.step())
        rows.push_back(statement.row());
    statement.reset();
    return rows;
}

std::optional<Row> Connection::selectOne(const QString& sql, const std::vector<Value>& args)
{
    Statement& statement = prepare(sql);
    statement.bind(args);
    std::optional<Row> row;
    if (statement.step())
        row = statement.row();
    statement.reset();
    return row;
}

namespace {

template <class Args>
qint64 executeWith(sqlite3* db, Statement& statement, const Args& args)
{
    statement.bind(args);
    while (statement.step()) {
    }
    statement.reset();
    return sqlite3_changes64(db);
}

} // namespace

qint64 Connection::execute(const QString& sql, const std::vector<Value>& args)
{
    return executeWith(m_db, prepare(sql), args);
}

qint64 Connection::executeInPlace(const QString& sql, std::span<const Value* const> args)
{
    return executeWith(m_db, prepare(sql), args);
}

qint64 Connection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

void Connection::markChanged(const QString& table)
{
    m_pendingChanges.markTable(table);
    publishChanges();
}

void Connection::markChanged(const QStringList& tables)
{
    for (const QString& table : tables)
        m_pendingChanges.markTable(table);
    publishChanges();
}

void Connection::markRowChanged(const QString& table, const QString& key)
{
    m_pendingChanges.markRow(table, key);
    publishChanges();
}

void Connection::markRowStoredAnew(const QString& table, const QString& key)
{
    m_pendingChanges.markRowStoredAnew(table, key);
    publishChanges();
}

void Connection::releaseChanges()
{
    --m_holds;
    publishChanges();
}

void Connection::begin()
{
    // IMMEDIATE takes the write lock up front, so a busy file is waited for here rather than failing
    // halfway through the operation with a lock upgrade that cannot be retried.
    // Kept prepared: every write begins and ends with these.
    if (m_depth == 0)
        execute(QStringLiteral("BEGIN IMMEDIATE"), {});
    else
        execute(QStringLiteral("SAVEPOINT sp%1").arg(m_depth), {});
    ++m_depth;
    m_changesAtBegin.push_back(m_pendingChanges);
}

void Connection::commit()
{
    if (m_depth == 1)
        execute(QStringLiteral("COMMIT"), {});
    else
        execute(QStringLiteral("RELEASE sp%1").arg(m_depth - 1), {});
    --m_depth;
    m_changesAtBegin.pop_back();
    publishChanges();
}

void Connection::rollback()
{
    --m_depth;
    ++m_rollbacks;
    // What was written before this level began stays changed; what it wrote itself is undone.
    m_pendingChanges = m_changesAtBegin.back();
    m_changesAtBegin.pop_back();
    try {
        if (m_depth == 0)
            exec(QStringLiteral("ROLLBACK"));
        else
            exec(QStringLiteral("ROLLBACK TO sp%1; RELEASE sp%1").arg(m_depth));
    } catch (const Error&) {
        // SQLite may already have rolled back by itself (for example on a full disk); the caller's
        // error is the one worth reporting.
    }
}

void Connection::publishChanges()
{
    if (m_depth > 0 || m_holds > 0 || m_pendingChanges.isEmpty())
        return;
    const Changes changed = std::exchange(m_pendingChanges, {});
    if (m_listener)
        m_listener(changed);
}

} // namespace tavrik::sql
