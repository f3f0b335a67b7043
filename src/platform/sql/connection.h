#pragma once

#include "platform/sql/changes.h"
#include "platform/sql/statement.h"

#include <QSet>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

struct sqlite3;

namespace tavrik::sql {

// One open SQLite connection. Used only on its worker thread.
class Connection {
public:
    using ChangeListener = std::function<void(const Changes& changes)>;

    // Several windows share one file, so a busy database waits instead of failing at once. No VFS name
    // means SQLite's default one.
    static std::unique_ptr<Connection> open(const QString& path,
                                            std::chrono::milliseconds busyTimeout = std::chrono::seconds(10),
                                            const char* vfs = nullptr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one or more statements that take no values and return no rows.
    void exec(const QString& sql);
    std::vector<Row> select(const QString& sql, const std::vector<Value>& args = {});
    std::optional<Row> selectOne(const QString& sql, const std::vector<Value>& args = {});
    // Hands each result row to the callback as it is stepped, without keeping the rows; a callback that
    // returns a flag stops the query by returning false.
    template <class F>
    void query(const QString& sql, const std::vector<Value>& args, F&& onRow)
    {
        Statement& statement = prepare(sql);
        statement.bind(args);
        struct ResetAtEnd {
            Statement& statement;
            ~ResetAtEnd() { statement.reset(); }
        } resetAtEnd{statement};
        qsizetype rows = 0;
        while (statement.step()) {
            ++rows;
            if constexpr (std::is_same_v<std::invoke_result_t<F, const Statement&>, bool>) {
                if (!onRow(std::as_const(statement)))
                    return;
            } else {
                onRow(std::as_const(statement));
            }
        }
        statement.setRowsLastTime(rows);
    }
    // Returns the number of rows changed.
    qint64 execute(const QString& sql, const std::vector<Value>& args = {});
    // The same with the values read where they are, as the write helpers hold them.
    qint64 executeInPlace(const QString& sql, std::span<const Value* const> args);
    qint64 lastInsertRowId() const;

    // Runs the body atomically; nested calls become savepoints. Any exception rolls back and is rethrown.
    template <class F>
    auto transaction(F&& body) -> decltype(body())
    {
        begin();
        try {
            if constexpr (std::is_void_v<decltype(body())>) {
                body();
                commit();
            } else {
                auto result = body();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }
    bool inTransaction() const { return m_depth > 0; }
    // Moves with every rollback, of a transaction or of a level within one.
    qint64 rollbacks() const { return m_rollbacks; }

    // Our write helpers record what they touched; listeners hear of it once the change is committed. A
    // table marked without keys counts as changed in every row.
    void markChanged(const QString& table);
    void markChanged(const QStringList& tables);
    void markRowChanged(const QString& table, const QString& key);
    void markRowStoredAnew(const QString& table, const QString& key);
    void setChangeListener(ChangeListener listener) { m_listener = std::move(listener); }
    // While held, committed changes are gathered and told to the listener once, when the last hold ends:
    // the worker holds them for the length of one job, so a job's writes re-run a live query once.
    void holdChanges() { ++m_holds; }
    void releaseChanges();

    // Hears the frames in the write-ahead log after each commit, instead of SQLite copying them into the
    // file on that commit once there are many; whoever listens must see that they are copied.
    void setJournalListener(std::function<void(int frames)> listener);
    // Copies into the file what the write-ahead log holds and no reader still needs, without waiting on
    // readers or writers. Gives how many of the log's frames are in the file now, or none when it could
    // not copy: one that failed is tried again later, as SQLite's own is.
    std::optional<int> checkpoint();

    sqlite3* handle() const { return m_db; }

private:
    explicit Connection(sqlite3* db);
    Statement& prepare(const QString& sql);
    void begin();
    void commit();
    void rollback();
    void publishChanges();

    sqlite3* m_db;
    std::map<QString, std::unique_ptr<Statement>> m_statements;
    int m_depth = 0;
    qint64 m_rollbacks = 0;
    int m_holds = 0;
    Changes m_pendingChanges;
    std::vector<Changes> m_changesAtBegin;
    ChangeListener m_listener;
    std::function<void(int frames)> m_journalListener;
};

} // namespace tavrik::sql
