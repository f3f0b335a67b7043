/*
 * Collects changes per table in a flat list, where an entry holds either the changed keys or a
 * flag that every row changed. Once that flag is set, the key set stays empty and later row marks
 * add nothing to it. Marking and merging go through rowsOf(), which adds a missing table, while
 * lookups by name use find(), which adds none.
 */
#include "platform/sql/changes.h"

namespace tavrik::sql {

Changes::TableRows& Changes::rowsOf(const QString& table)
{
    // Searched from the back, so the table added last is found first. The returned reference holds
    // only until another table is added.
    for (auto it = m_tables.rbegin(); it != m_tables.rend(); ++it) {
        if (it->table == table)
            return *it;
    }
    return m_tables.emplace_back(TableRows{.table = table});
}

const Changes::TableRows* Changes::find(const QString& table) const
{
    for (const TableRows& rows : m_tables) {
        if (rows.table == table)
            return &rows;
    }
    return nullptr;
}

void Changes::markTable(const QString& table)
{
    TableRows& rows = rowsOf(table);
    rows.all = true;
    rows.keys.clear();
}

void Changes::markRow(const QString& table, const QString& key)
{
    TableRows& rows = rowsOf(table);
    if (rows.all)
        return;
    rows.keys.insert(key);
    // Repeated keys don't count: the 4097th distinct key turns the entry into a whole-table
    // change.
    if (rows.keys.size() > maxKeys) {
        rows.all = true;
        rows.keys.clear();
    }
}

void Changes::markRowStoredAnew(const QString& table, const QString& key)
{
    markRow(table, key);
    rowsOf(table).storedAnew = true;
}

void Changes::merge(const Changes& other)
{
    for (const TableRows& theirs : other.m_tables) {
        if (theirs.all) {
            markTable(theirs.table);
            continue;
        }
        for (const QString& key : theirs.keys)
            markRow(theirs.table, key);
        if (theirs.storedAnew)
            rowsOf(theirs.table).storedAnew = true;
    }
}

bool Changes::touches(const QSet<QString>& tables) const
{
    for (const TableRows& rows : m_tables) {
        if (tables.contains(rows.table))
            return true;
    }
    return false;
}

QSet<QString> Changes::tables() const
{
    QSet<QString> names;
    names.reserve(qsizetype(m_tables.size()));
    for (const TableRows& rows : m_tables)
        names.insert(rows.table);
    return names;
}

bool Changes::allRows(const QString& table) const
{
    const TableRows* rows = find(table);
    return rows && rows->all;
}

QSet<QString> Changes::keys(const QString& table) const
{
    // Empty for an untouched table and for a wholly changed one alike; allRows() tells them apart.
    const TableRows* rows = find(table);
    return rows ? rows->keys : QSet<QString>();
}

bool Changes::storedAnew(const QString& table) const
{
    const TableRows* rows = find(table);
    return rows && rows->storedAnew;
}

std::optional<QSet<QString>> Changes::keysToFollow(const QString& table, bool wholeAsked,
                                                   qsizetype mostFollowed) const
{
    if (wholeAsked || allRows(table))
        return std::nullopt;
    // An untouched table gives an empty set, not nullopt. By default 1024 keys are followed, 1025
    // are not.
    QSet<QString> changed = keys(table);
    if (changed.size() > mostFollowed)
        return std::nullopt;
    return changed;
}

} // namespace tavrik::sql
