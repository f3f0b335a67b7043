#pragma once

#include "platform/sql/value.h"

#include <vector>

namespace tavrik::sql {

// Takes out the items at these places, given ascending, keeping the others in their order.
template <class T>
void eraseAt(std::vector<T>& items, const std::vector<size_t>& places)
{
    if (places.empty())
        return;
    size_t kept = places.front();
    auto removed = places.begin();
    for (size_t i = kept; i < items.size(); ++i) {
        if (removed != places.end() && *removed == i) {
            ++removed;
            continue;
        }
        items[kept++] = std::move(items[i]);
    }
    items.erase(items.begin() + qsizetype(kept), items.end());
}

// The places of a result's rows in a query's order (see RowOrder), held column by column: the values of
// one order column for every row, then the rowids. A column keeps bare integers, a quarter of the room of
// values, until a row brings another kind of value; order columns are mostly integers and rowids always.
class RowPlaces {
public:
    explicit RowPlaces(size_t width = 0);

    size_t size() const { return m_size; }
    void reserve(size_t rows);
    void shrinkToFit();

    // A place of as many values as there are columns, the value of each column given by valueOf(column).
    template <class ValueOf>
    void append(const ValueOf& valueOf)
    {
        for (size_t column = 0; column < m_columns.size(); ++column)
            m_columns[column].insert(m_size, valueOf(column));
        ++m_size;
    }
    // Row j of the other places, put in before row i.
    void insert(size_t i, const RowPlaces& other, size_t j);
    // Takes out the rows at these places, given ascending.
    void erase(const std::vector<size_t>& rows);

    // Compares the column of row i with the same column of row j of the other places, as SQLite sorts
    // values: NULL, then numbers, then text by code point.
    int compare(size_t column, size_t i, const RowPlaces& other, size_t j) const;

private:
    struct Column {
        // Every value while all are integers; once one is not, `values` holds them all instead.
        std::vector<qint64> integers;
        std::vector<Value> values;
        bool mixed = false;

        Value at(size_t i) const { return mixed ? values[i] : Value(integers[i]); }
        void insert(size_t i, const Value& value);
        void holdValues();
    };

    std::vector<Column> m_columns;
    size_t m_size = 0;
};

} // namespace tavrik::sql
