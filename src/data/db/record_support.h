#pragma once

#include "data/db/nullable.h"
#include "platform/sql/table.h"

#include <QHashFunctions>

#include <array>

// Helpers that the generated table code is written against.
namespace tavrik::db {

// For a copyWith argument of a nullable field: present and empty, so the field is cleared.
template <class T>
std::optional<std::optional<T>> cleared()
{
    return std::optional<std::optional<T>>(std::in_place, std::nullopt);
}

inline QString describeField(const QString& v)
{
    return v;
}
inline QString describeField(qint64 v)
{
    return QString::number(v);
}
inline QString describeField(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString describeField(const QDateTime& v)
{
    return v.toString(Qt::ISODate);
}
template <class T>
QString describeField(const std::optional<T>& v)
{
    return v ? describeField(*v) : QStringLiteral("null");
}
template <class T>
QString describeField(const Nullable<T>& v)
{
    return v ? describeField(*v) : QStringLiteral("null");
}
template <class T>
QString describeSlot(const std::optional<T>& slot)
{
    return slot ? QStringLiteral("Value(%1)").arg(describeField(*slot)) : QStringLiteral("Value.absent()");
}

inline size_t hashField(size_t seed, const QString& v)
{
    return qHashMulti(seed, v);
}
inline size_t hashField(size_t seed, qint64 v)
{
    return qHashMulti(seed, v);
}
inline size_t hashField(size_t seed, bool v)
{
    return qHashMulti(seed, v);
}
inline size_t hashField(size_t seed, const QDateTime& v)
{
    return qHashMulti(seed, v.toMSecsSinceEpoch());
}
template <class T>
size_t hashField(size_t seed, const std::optional<T>& v)
{
    return v ? hashField(qHashMulti(seed, 1), *v) : qHashMulti(seed, 0);
}

template <class T>
size_t hashField(size_t seed, const Nullable<T>& v)
{
    return v ? hashField(qHashMulti(seed, 1), *v) : qHashMulti(seed, 0);
}

template <class T>
sql::Value columnValue(const Nullable<T>& v)
{
    return v ? sql::toValue(*v) : sql::Value{};
}
template <class T>
sql::Value columnValue(const std::optional<T>& v)
{
    return sql::toValue(v);
}

// Reads one column of a stored sql::Row or of the sql::Statement being stepped, by the field's type.
template <class T, class Row>
T readColumn(const Row& row, int index)
{
    if constexpr (std::is_same_v<T, QString>)
        return row.text(index);
    else if constexpr (std::is_same_v<T, bool>)
        return row.integer(index) != 0;
    else if constexpr (std::is_same_v<T, QDateTime>)
        return sql::localDateTime(row.integer(index));
    else
        return row.integer(index);
}

template <class T, class Row>
T readRequired(const Row& row, int index, QStringView column)
{
    if (row.isNull(index))
        throw sql::Error(QStringLiteral("Null value in the non-nullable column %1").arg(column));
    return readColumn<T>(row, index);
}

template <class T, class Row>
std::optional<T> readNullable(const Row& row, int index)
{
    if (row.isNull(index))
        return std::nullopt;
    return readColumn<T>(row, index);
}

// Where each column of the table stands in a result, looked up once per result. The row is a stored
// sql::Row or the sql::Statement being stepped.
template <int N, class Row>
std::array<int, N> resolveColumns(const Row& row, const sql::TableInfo& table, const QString& prefix)
{
    std::array<int, N> at{};
    const QString lead = prefix.isEmpty() ? QString() : prefix + QLatin1Char('.');
    for (int i = 0; i < N; ++i)
        at[i] = row.indexOf(lead + table.columns[i].name);
    return at;
}

} // namespace tavrik::db
