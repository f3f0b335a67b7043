#pragma once

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace tavrik::sql {

// What a set of writes changed: per table, the keys of the changed rows, or every row when the writer
// could not say which.
class Changes {
public:
    // More keys than this in one table are no longer worth following one by one.
    static constexpr qsizetype maxKeys = 4096;

    void markTable(const QString& table);
    void markRow(const QString& table, const QString& key);
    // A row stored again in place of the one with its key (INSERT OR REPLACE): it stands after every other
    // row in the order stored, with a new rowid.
    void markRowStoredAnew(const QString& table, const QString& key);
    void merge(const Changes& other);
    void clear() { m_tables.clear(); }

    bool isEmpty() const { return m_tables.empty(); }
    bool touches(const QSet<QString>& tables) const;
    QSet<QString> tables() const;
    // Whether every row of the table counts as changed (false for a table not touched at all).
    bool allRows(const QString& table) const;
    // The changed keys of a table whose changes are known row by row.
    QSet<QString> keys(const QString& table) const;
    // Whether one of them may have been stored anew.
    bool storedAnew(const QString& table) const;
    // The keys a query following the table row by row reads again, or none when one whole read costs less:
    // the query asked for one, every row changed, or more keys changed than it follows one by one.
    std::optional<QSet<QString>> keysToFollow(const QString& table, bool wholeAsked,
                                              qsizetype mostFollowed = 1024) const;

private:
    struct TableRows {
        QString table;
        bool all = false;
        bool storedAnew = false;
        QSet<QString> keys;
    };
    TableRows& rowsOf(const QString& table);
    const TableRows* find(const QString& table) const;

    // A job touches few of the store's tables and a bulk write marks one of them row after row: a short
    // list beats hashing the table's name at every row.
    std::vector<TableRows> m_tables;
};

} // namespace tavrik::sql
