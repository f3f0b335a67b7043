#pragma once

#include "data/db/gen/tables.h"
#include "platform/sql/rows_live_query.h"

#include <chrono>

namespace tavrik::db {

// The store over the one SQLite file that holds all of the user's data. Each window has its own,
// opened lazily on its own worker at the first statement.
class AppDatabase : public sql::Database {
    Q_OBJECT
public:
    static constexpr const char* fileName = "tavrik.db";
    // How long a statement waits while another window's store holds the file.
    static constexpr std::chrono::milliseconds defaultBusyTimeout = std::chrono::seconds(10);

    explicit AppDatabase(const QString& path, QObject* parent = nullptr);
    AppDatabase(const QString& path, std::chrono::milliseconds busyTimeout, QObject* parent = nullptr);
    // The store over "tavrik.db" in the per-user application data folder.
    static std::unique_ptr<AppDatabase> openConnection();

    // The path of the store file, as it was given.
    const QString& filePath() const { return m_filePath; }

    // Every table name in schema order.
    static const QStringList& allTableNames();

    // Deletes every row of every table in one transaction; the queue's numbering goes on above its old
    // numbers.
    QFuture<void> clearAll();
    // Every live query of this store runs again: another window has written to the file.
    void notifyChanged();

    QFuture<std::optional<QString>> getValue(const QString& key);
    QFuture<void> setValue(const QString& key, const QString& value);
    QFuture<QStringList> openStickies();
    QFuture<void> addOpenSticky(const QString& key);
    QFuture<void> removeOpenSticky(const QString& key);

    // The same operations for code already running on the worker, inside a larger job.
    static std::optional<QString> getValue(sql::Connection& db, const QString& key);
    static void setValue(sql::Connection& db, const QString& key, const QString& value);

private:
    QString m_filePath;
};

} // namespace tavrik::db
