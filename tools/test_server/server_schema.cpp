/*
 * Builds the server's tables and keeps two values in the `meta` table: the counter that orders
 * synced changes and the key for signing ID tokens. createSchema has to run first, since the other
 * functions read and write `meta`. nextSeq hands out numbers one at a time; currentSeq and
 * setCurrentSeq let a caller read the counter, number a run of rows itself and write the end back.
 * The counter and the key live in the database, so both last as long as the data.
 */
#include "test_server/server_schema.h"

#include "test_server/crypto.h"

namespace tavrik::testserver {

namespace {

// Rows of every synced kind share `synced_rows`, keyed by entity and id together, so a list and a
// task may carry the same id. A deletion is a flag on the row, which leaves something with a
// sequence number for a pull to find. No foreign keys are declared: deleting a row leaves the rows
// that refer to it untouched.
const char* const schema = R"SQL(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT NOT NULL UNIQUE, username TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL, profile TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS tokens (
    hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL, kind TEXT NOT NULL, expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS email_sign_ins (
    session TEXT PRIMARY KEY, email TEXT NOT NULL, code TEXT NOT NULL, link_hash TEXT NOT NULL UNIQUE,
    status TEXT NOT NULL, attempts INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, profile TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS synced_rows (
    entity TEXT NOT NULL, id TEXT NOT NULL, owner_id INTEGER NOT NULL, container TEXT NOT NULL,
    data TEXT NOT NULL, updated_ms INTEGER NOT NULL, deleted INTEGER NOT NULL, seq INTEGER NOT NULL,
    PRIMARY KEY (entity, id));
CREATE INDEX IF NOT EXISTS rows_by_seq ON synced_rows (seq);
CREATE INDEX IF NOT EXISTS rows_by_container ON synced_rows (container);
CREATE TABLE IF NOT EXISTS revocations (
    seq INTEGER NOT NULL, user_id INTEGER NOT NULL, entity TEXT NOT NULL, id TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS activity (
    n INTEGER PRIMARY KEY AUTOINCREMENT, actor_id INTEGER NOT NULL, entity TEXT NOT NULL,
    entity_id TEXT NOT NULL, parent_id TEXT NOT NULL, op TEXT NOT NULL, title TEXT, container TEXT NOT NULL,
    at_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS files (
    id TEXT PRIMARY KEY, owner_id INTEGER NOT NULL, file_key TEXT NOT NULL, content_type TEXT NOT NULL,
    content TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS shares (
    id TEXT PRIMARY KEY, owner_id INTEGER NOT NULL, container TEXT NOT NULL, email TEXT NOT NULL,
    user_id INTEGER, role TEXT NOT NULL, status TEXT NOT NULL, department TEXT, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS public_links (
    id TEXT PRIMARY KEY, owner_id INTEGER NOT NULL, kind TEXT NOT NULL, target TEXT NOT NULL,
    token TEXT NOT NULL UNIQUE, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS api_keys (
    id TEXT PRIMARY KEY, user_id INTEGER NOT NULL, name TEXT NOT NULL, key TEXT NOT NULL UNIQUE,
    created_at INTEGER NOT NULL, last_used_at INTEGER);
CREATE TABLE IF NOT EXISTS organisations (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS org_members (
    user_id INTEGER PRIMARY KEY, org_id INTEGER NOT NULL, role TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS departments (id TEXT PRIMARY KEY, org_id INTEGER NOT NULL, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS department_members (
    department_id TEXT NOT NULL, user_id INTEGER NOT NULL, is_manager INTEGER NOT NULL,
    PRIMARY KEY (department_id, user_id));
CREATE TABLE IF NOT EXISTS calendars (
    user_id INTEGER PRIMARY KEY, enabled INTEGER NOT NULL, last_sync_at INTEGER, last_error TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS google_codes (
    hash TEXT PRIMARY KEY, client_id TEXT NOT NULL, redirect_uri TEXT NOT NULL, challenge TEXT NOT NULL,
    scope TEXT NOT NULL, offline INTEGER NOT NULL, email TEXT NOT NULL, name TEXT NOT NULL,
    created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS google_grants (hash TEXT PRIMARY KEY, email TEXT NOT NULL);
)SQL";

std::optional<QString> metaValue(sql::Connection& db, const QString& key)
{
    const auto row = db.selectOne(QStringLiteral("SELECT value FROM meta WHERE key = ?"), {key});
    if (!row)
        return std::nullopt;
    return sql::textOf(row->at(0));
}

void setMetaValue(sql::Connection& db, const QString& key, const QString& value)
{
    db.execute(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)"), {key, value});
}

} // namespace

// Each table and index is created only if it is absent, so running this on a filled database keeps
// its data. For the same reason, changing a column in `schema` has no effect on a table that
// already exists.
void createSchema(sql::Connection& db)
{
    db.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    db.exec(QString::fromUtf8(schema));
}

// The first call inserts 1 and returns it; after that a stored "41" becomes "42" and 42 is
// returned. The casts are there because `value` is a text column shared with other settings.
qint64 nextSeq(sql::Connection& db)
{
    // One statement: every saved row takes a number, so a read and a write per row add up in a push.
    const auto row = db.selectOne(
        QStringLiteral("INSERT INTO meta (key, value) VALUES ('seq', '1') ON CONFLICT (key) DO UPDATE SET "
                       "value = CAST(CAST(value AS INTEGER) + 1 AS TEXT) RETURNING value"));
    return sql::textOf(row->at(0)).toLongLong();
}

// Gives 0 before any number has been taken, which fits nextSeq starting at 1.
qint64 currentSeq(sql::Connection& db)
{
    return metaValue(db, QStringLiteral("seq")).value_or(QStringLiteral("0")).toLongLong();
}

// Overwrites the counter without comparing, so the caller must pass the highest number it used.
// After 50 is set, nextSeq returns 51; setting a lower number than before would hand out the same
// numbers twice.
void setCurrentSeq(sql::Connection& db, qint64 seq)
{
    setMetaValue(db, QStringLiteral("seq"), QString::number(seq));
}

// The first call makes the key and stores it before returning it, so later calls give the same key
// and tokens signed earlier can still be checked.
std::string signingKey(sql::Connection& db)
{
    if (auto key = metaValue(db, QStringLiteral("signing_key")))
        return key->toStdString();
    const std::string key = randomToken(32);
    setMetaValue(db, QStringLiteral("signing_key"), QString::fromStdString(key));
    return key;
}

} // namespace tavrik::testserver
