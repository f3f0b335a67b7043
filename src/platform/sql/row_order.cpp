#include "platform/sql/row_order.h"

namespace tavrik::sql {
namespace {

int rankOf(const Value& v)
{
    if (isNull(v))
        return 0;
    if (std::holds_alternative<QString>(v))
        return 2;
    return 1;
}

// UTF-16 in code point order, as SQLite's byte order of UTF-8 text gives it: surrogates (the code points
// above U+FFFF) sort after U+E000..U+FFFF.
int compareText(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 0xD800 && y >= 0xD800) {
            x = x >= 0xE000 ? char16_t(x - 0x800) : char16_t(x + 0x2000);
            y = y >= 0xE000 ? char16_t(y - 0x800) : char16_t(y + 0x2000);
        }
        return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareValues(const Value& a, const Value& b)
{
    const int ra = rankOf(a);
    const int rb = rankOf(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 0)
        return 0;
    if (ra == 2)
        return compareText(std::get<QString>(a), std::get<QString>(b));
    const auto* ia = std::get_if<qint64>(&a);
    const auto* ib = std::get_if<qint64>(&b);
    if (ia && ib)
        return *ia == *ib ? 0 : (*ia < *ib ? -1 : 1);
    const double da = ia ? double(*ia) : std::get<double>(a);
    const double db = ib ? double(*ib) : std::get<double>(b);
    return da == db ? 0 : (da < db ? -1 : 1);
}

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
        if (!table.column(term.column))
            throw Error(QStringLiteral("no column %1 in the table %2").arg(term.column, table.name));
        m_columns.push_back(term.column);
        m_descending.push_back(term.descending);
        terms << quoted(term.column) + (term.descending ? QStringLiteral(" DESC") : QString());
    }
    terms << QStringLiteral("rowid");
    const QString select = QStringLiteral("SELECT rowid, * FROM %1").arg(quoted(table.name));
    const QString condition = query.where.isEmpty() ? QString() : QStringLiteral("(%1)").arg(query.where);
    m_wholeSql = select + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition) +
                 QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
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

void RowOrder::appendPlace(const Statement& row, const Columns& at, std::vector<Value>& places) const
{
    for (const int column : at.order)
        places.push_back(row.at(column));
    // The statements select the rowid first.
    places.push_back(row.at(0));
}

int RowOrder::compare(const Value* a, const Value* b) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const int c = compareValues(a[i], b[i]);
        if (c != 0)
            return m_descending[i] ? -c : c;
    }
    return compareValues(a[m_columns.size()], b[m_columns.size()]);
}

} // namespace tavrik::sql
