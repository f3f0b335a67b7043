/*
 * Stores the sort values of rows column by column and compares them in memory by SQLite's ordering
 * of NULL, numbers and text. A column starts as plain integers and switches to general values when
 * the first non-integer is inserted, so the methods that touch stored data first look at which of
 * its two vectors is in use. Inserting and erasing act on every column at the same row, which
 * keeps index i meaning one row throughout.
 */
#include "platform/sql/row_places.h"

#include <algorithm>

namespace tavrik::sql {
namespace {

// Integers and reals share a rank, so that 2 and 2.5 are compared as numbers rather than by type.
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
        // Moves surrogates above the rest: 0xD83D, which opens a pair, becomes 0xF83D, while
        // 0xFF01 becomes 0xF701 and now sorts before it. When either unit is below 0xD800 the
        // plain comparison is already right.
        if (x >= 0xD800 && y >= 0xD800) {
            x = x >= 0xE000 ? char16_t(x - 0x800) : char16_t(x + 0x2000);
            y = y >= 0xE000 ? char16_t(y - 0x800) : char16_t(y + 0x2000);
        }
        return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareIntegers(qint64 a, qint64 b)
{
    return a == b ? 0 : (a < b ? -1 : 1);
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
    // Two integers are compared as such, since doubles would round them beyond 2^53 and make
    // neighbours equal.
    const auto* ia = std::get_if<qint64>(&a);
    const auto* ib = std::get_if<qint64>(&b);
    if (ia && ib)
        return compareIntegers(*ia, *ib);
    const double da = ia ? double(*ia) : std::get<double>(a);
    const double db = ib ? double(*ib) : std::get<double>(b);
    return da == db ? 0 : (da < db ? -1 : 1);
}

} // namespace

RowPlaces::RowPlaces(size_t width)
    : m_columns(width)
{
}

void RowPlaces::reserve(size_t rows)
{
    for (Column& column : m_columns) {
        if (column.mixed)
            column.values.reserve(rows);
        else
            column.integers.reserve(rows);
    }
}

void RowPlaces::shrinkToFit()
{
    for (Column& column : m_columns) {
        column.integers.shrink_to_fit();
        column.values.shrink_to_fit();
    }
}

void RowPlaces::insert(size_t i, const RowPlaces& other, size_t j)
{
    for (size_t column = 0; column < m_columns.size(); ++column)
        m_columns[column].insert(i, other.m_columns[column].at(j));
    ++m_size;
}

void RowPlaces::erase(const std::vector<size_t>& rows)
{
    for (Column& column : m_columns) {
        if (column.mixed)
            eraseAt(column.values, rows);
        else
            eraseAt(column.integers, rows);
    }
    // Counts each given place once, so the places must be distinct as well as ascending and in
    // range.
    m_size -= rows.size();
}

int RowPlaces::compare(size_t column, size_t i, const RowPlaces& other, size_t j) const
{
    const Column& ours = m_columns[column];
    const Column& theirs = other.m_columns[column];
    // The two sides may differ in form, as each switches by itself; only that case builds
    // temporary values through at().
    if (!ours.mixed && !theirs.mixed)
        return compareIntegers(ours.integers[i], theirs.integers[j]);
    if (ours.mixed && theirs.mixed)
        return compareValues(ours.values[i], theirs.values[j]);
    return compareValues(ours.at(i), theirs.at(j));
}

void RowPlaces::Column::insert(size_t i, const Value& value)
{
    if (!mixed) {
        if (const auto* integer = std::get_if<qint64>(&value)) {
            integers.insert(integers.begin() + qsizetype(i), *integer);
            return;
        }
        // A NULL, real or text ends the integer form: after 1 and 2, inserting text leaves three
        // entries in values.
        holdValues();
    }
    values.insert(values.begin() + qsizetype(i), value);
}

void RowPlaces::Column::holdValues()
{
    // Taking the capacity rather than the size carries over room reserved earlier for rows still
    // to come.
    values.reserve(integers.capacity());
    for (const qint64 integer : integers)
        values.emplace_back(integer);
    integers = {};
    // Nothing sets this back, so a column stays mixed even after its last non-integer is erased.
    mixed = true;
}

} // namespace tavrik::sql
