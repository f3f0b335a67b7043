#include "data/db/app_database.h"

#include "data/db/schema_upgrade.h"
#include "data/db/store_files.h"
#include "data/db/store_pragmas.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavrik::db {
namespace {

const QString openStickiesKey = QStringLiteral("open_stickies");

QStringList splitStickies(const std::optional<QString>& value)
{
    if (!value)
        return {};
    return value->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::unique_ptr<sql::Connection> openStore(const QString& path, std::chrono::milliseconds busyTimeout)
{
    // An empty path would give SQLite's private temporary database: data the user would lose.
    if (path.isEmpty())
        throw sql::Error(QStringLiteral("no application data folder for the store"));
    prepareStoreFolder(QFileInfo(path).absolutePath());
    preparePrivateFiles(path);
    auto connection = sql::Connection::open(path, busyTimeout);
    try {
        applyStorePragmas(*connection);
        openSchema(*connection);
        return connection;
    } catch (const sql::Error& error) {
        throw sql::Error(
            QStringLiteral("cannot open the store %1: %2").arg(path, QString::fromUtf8(error.what())),
            error.code());
    }
}

// The second connection, for long reads: it never writes, and the file and its tables are the first
// connection's to make.
std::unique_ptr<sql::Connection> openReader(const QString& path, std::chrono::milliseconds busyTimeout)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        throw sql::Error(QStringLiteral("no store to read at %1").arg(path));
    auto connection = sql::Connection::open(path, busyTimeout);
    // Its reads pass once through what they read: SQLite's own cache of pages stays small, and the
    // operating system's keeps the file. Sorts stay in memory.
    connection->exec(QStringLiteral("PRAGMA query_only = ON; PRAGMA temp_store = MEMORY;"));
    return connection;
}

} // namespace

AppDatabase::AppDatabase(const QString& path, QObject* parent)
    : AppDatabase(path, defaultBusyTimeout, parent)
{
}

AppDatabase::AppDatabase(const QString& path, std::chrono::milliseconds busyTimeout, QObject* parent)
    : sql::Database([path, busyTimeout] { return openStore(path, busyTimeout); },
                    [path, busyTimeout] { return openReader(path, busyTimeout); }, parent)
    , m_filePath(path)
{
}

std::unique_ptr<AppDatabase> AppDatabase::openConnection()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return std::make_unique<AppDatabase>(folder.isEmpty() ? QString() : QDir(folder).filePath(fileName));
}

const QStringList& AppDatabase::allTableNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const sql::TableInfo* table : allTables())
            list << table->name;
        return list;
    }();
    return names;
}

QFuture<void> AppDatabase::clearAll()
{
    return run([](sql::Connection& db) {
        db.transaction([&] {
            for (const QString& table : allTableNames()) {
                db.execute(QStringLiteral("DELETE FROM \"%1\"").arg(table));
                db.markChanged(table);
            }
        });
    });
}

void AppDatabase::notifyChanged()
{
    const QStringList& names = allTableNames();
    markChanged(QSet<QString>(names.begin(), names.end()));
}

std::optional<QString> AppDatabase::getValue(sql::Connection& db, const QString& key)
{
    const auto record = sql::selectById<KeyValuesTable>(db, key);
    if (!record)
        return std::nullopt;
    return record->value;
}

void AppDatabase::setValue(sql::Connection& db, const QString& key, const QString& value)
{
    const KeyValuesCompanion row = KeyValuesCompanion::insert(key, value);
    // The row's text is built only for a failure: every task placed advances a counter here.
    sql::detail::insertColumns(db, KeyValuesTable::info(), row.toColumns(), sql::InsertMode::InsertOrUpdate,
                               [&row] { return row.describe(); });
}

QFuture<std::optional<QString>> AppDatabase::getValue(const QString& key)
{
    return run([key](sql::Connection& db) { return getValue(db, key); });
}

QFuture<void> AppDatabase::setValue(const QString& key, const QString& value)
{
    return run([key, value](sql::Connection& db) { setValue(db, key, value); });
}

QFuture<QStringList> AppDatabase::openStickies()
{
    return run([](sql::Connection& db) { return splitStickies(getValue(db, openStickiesKey)); });
}

// The read and the write run as one job, so two windows' changes cannot interleave within this store.
QFuture<void> AppDatabase::addOpenSticky(const QString& key)
{
    return run([key](sql::Connection& db) {
        db.transaction([&] {
            QStringList keys = splitStickies(getValue(db, openStickiesKey));
            if (keys.contains(key))
                return;
            keys << key;
            setValue(db, openStickiesKey, keys.join(QLatin1Char('\n')));
        });
    });
}

QFuture<void> AppDatabase::removeOpenSticky(const QString& key)
{
    return run([key](sql::Connection& db) {
        db.transaction([&] {
            QStringList keys = splitStickies(getValue(db, openStickiesKey));
            keys.removeAll(key);
            setValue(db, openStickiesKey, keys.join(QLatin1Char('\n')));
        });
    });
}

} // namespace tavrik::db
