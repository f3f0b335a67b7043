/*
 * Builds a query's SQL texts once, in the constructor, and then ranks the rows those statements
 * read without asking SQLite again. Column positions are looked up once per statement with
 * columnsOf, appendPlace uses them to store each row's order values and rowid, and compare ranks
 * two stored places. The term list behind ORDER BY and the columns compare walks must stay in
 * step, or a row read alone would land elsewhere than in the whole result.
 */
#include "platform/sql/row_order.h"

namespace tavrik::sql {
namespace {

QString quoted(const QString& name)
{
    return QStringLiteral("\"%1\"").arg(name);
}

} // namespace

RowOrder::RowOrder(const TableInfo& table, const RowsQuery& query)
    : m_key(table.primaryKey)
{
    QStringList terms;
    for (const OrderBy& term : query.orderBy) {
        // SQLite can take a double-quoted name that matches no column for a string, which would
        // sort by a constant instead of failing.
        if (!table.column(term.column))
            throw Error(QStringLiteral("no column %1 in the table %2").arg(term.column, table.name));
        m_columns.push_back(term.column);
        m_descending.push_back(term.descending);
        terms << quoted(term.column) + (term.descending ? QStringLiteral(" DESC") : QString());
    }
    terms << QStringLiteral("rowid");
    const QString select = QStringLiteral("SELECT rowid, * FROM %1").arg(quoted(table.name));
    // The parentheses keep an OR inside the condition: without them, key = ? AND a OR b would
    // match rows of other keys.
    const QString condition = query.where.isEmpty() ? QString() : QStringLiteral("(%1)").arg(query.where);
    m_wholeSql = select + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition) +
                 QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    m_countSql = QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table.name)) +
                 (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition);
    m_rowSql = select + QStringLiteral(" WHERE %1 = ?").arg(quoted(m_key)) +
               (condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition);
}

RowOrder::Columns RowOrder::columnsOf(const Statement& statement) const
{
    Columns at{.key = statement.indexOf(m_key), .order = {}};
    for (const QString& column : m_columns)
        at.order.push_back(statement.indexOf(column));
    return at;
}

void RowOrder::appendPlace(const Statement& row, const Columns& at, RowPlaces& places) const
{
    // The statements select the rowid first.
    places.append([&](size_t column) { return row.at(column < at.order.size() ? at.order[column] : 0); });
}

int RowOrder::compare(const RowPlaces& a, size_t i, const RowPlaces& b, size_t j) const
{
    for (size_t column = 0; column < m_columns.size(); ++column) {
        const int c = a.compare(column, i, b, j);
        if (c != 0)
            return m_descending[column] ? -c : c;
    }
    // The rowid ascends even after descending columns, as the last ORDER BY term does.
    return a.compare(m_columns.size(), i, b, j);
}

} // namespace tavrik::sql
