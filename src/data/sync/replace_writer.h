#pragma once

#include "platform/sql/table.h"

namespace tavrik::sync {

// Writes whole records of one table by insert-or-replace through one prepared statement, for the
// thousands of rows of a pull. Every column is bound, the empty ones as NULL: since no nullable
// column has a default, that stores what leaving them out would. NOT NULL is enforced by SQLite.
template <class Table>
class ReplaceWriter {
public:
    explicit ReplaceWriter(sql::Connection& db)
        : m_db(db)
        , m_sql(statementFor(Table::info()))
    {
    }

    void write(const typename Table::Record& record)
    {
        m_values.clear();
        for (auto& column : Table::toColumns(record, false))
            m_values.push_back(std::move(column.second));
        m_db.execute(m_sql, m_values);
        m_db.markChanged(Table::info().name);
    }

private:
    static QString statementFor(const sql::TableInfo& table)
    {
        QStringList names;
        QStringList marks;
        for (const sql::ColumnSpec& column : table.columns) {
            names << QLatin1Char('"') + column.name + QLatin1Char('"');
            marks << QStringLiteral("?");
        }
        return QStringLiteral("INSERT OR REPLACE INTO \"%1\" (%2) VALUES (%3)")
            .arg(table.name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }

    sql::Connection& m_db;
    QString m_sql;
    std::vector<sql::Value> m_values;
};

} // namespace tavrik::sync
