#pragma once

#include "platform/sql/row_places.h"
#include "platform/sql/table.h"

namespace tavrik::sql {

struct OrderBy {
    QString column;
    bool descending = false;
};

// The rows of one table that match a condition, in an order: the shape of live query that can follow a
// write row by row instead of reading its whole result again.
struct RowsQuery {
    // Over the table's own columns only, with ? for every value; empty for every row.
    QString where;
    std::vector<Value> args;
    std::vector<OrderBy> orderBy;
};

// Where a row stands in a query's order: the values of its order columns, then its rowid, so that no two
// rows tie and a row read alone finds the same place as in the whole result.
class RowOrder {
public:
    RowOrder(const TableInfo& table, const RowsQuery& query);

    // Every row of the result, in order; the rowid comes first.
    const QString& wholeSql() const { return m_wholeSql; }
    // One row by its key, when it matches; takes the key followed by the query's values.
    const QString& rowSql() const { return m_rowSql; }
    // How many rows match the condition, counted without reading them.
    const QString& countSql() const { return m_countSql; }
    // How many values a row's place has.
    size_t width() const { return m_columns.size() + 1; }
    // Where the key and the order columns stand in the rows of one statement, found once for all of them.
    struct Columns {
        int key = 0;
        std::vector<int> order;
    };
    Columns columnsOf(const Statement& statement) const;
    // Appends the place of the row the statement stands on.
    void appendPlace(const Statement& row, const Columns& at, RowPlaces& places) const;
    QString keyOf(const Statement& row, const Columns& at) const { return row.text(at.key); }
    // Below zero when row i of a stands before row j of b.
    int compare(const RowPlaces& a, size_t i, const RowPlaces& b, size_t j) const;

private:
    QString m_key;
    std::vector<QString> m_columns;
    std::vector<bool> m_descending;
    QString m_wholeSql;
    QString m_rowSql;
    QString m_countSql;
};

} // namespace tavrik::sql
