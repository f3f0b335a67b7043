#include "platform/sql/changes.h"

namespace tavrik::sql {

void Changes::markTable(const QString& table)
{
    TableRows& rows = m_tables[table];
    rows.all = true;
    rows.keys.clear();
}

void Changes::markRow(const QString& table, const QString& key)
{
    TableRows& rows = m_tables[table];
    if (rows.all)
        return;
    rows.keys.insert(key);
    if (rows.keys.size() > maxKeys)
        markTable(table);
}

void Changes::merge(const Changes& other)
{
    for (auto it = other.m_tables.cbegin(); it != other.m_tables.cend(); ++it) {
        if (it->all) {
            markTable(it.key());
            continue;
        }
        for (const QString& key : it->keys)
            markRow(it.key(), key);
    }
}

bool Changes::touches(const QSet<QString>& tables) const
{
    for (const QString& table : tables) {
        if (m_tables.contains(table))
            return true;
    }
    return false;
}

QSet<QString> Changes::tables() const
{
    QSet<QString> names;
    names.reserve(m_tables.size());
    for (auto it = m_tables.cbegin(); it != m_tables.cend(); ++it)
        names.insert(it.key());
    return names;
}

bool Changes::allRows(const QString& table) const
{
    const auto it = m_tables.constFind(table);
    return it != m_tables.cend() && it->all;
}

QSet<QString> Changes::keys(const QString& table) const
{
    return m_tables.value(table).keys;
}

} // namespace tavrik::sql
