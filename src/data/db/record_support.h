#pragma once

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

template <class R>
R readRequired(const sql::Value& value, QStringView column, R (*reader)(const sql::Value&))
{
    if (sql::isNull(value))
        throw sql::Error(QStringLiteral("Null value in the non-nullable column %1").arg(column));
    return reader(value);
}

template <class R>
std::optional<R> readNullable(const sql::Value& value, R (*reader)(const sql::Value&))
{
    if (sql::isNull(value))
        return std::nullopt;
    return reader(value);
}

// Where each column of the table stands in a result, looked up once per result.
template <int N>
std::array<int, N> resolveColumns(const sql::Row& row, const sql::TableInfo& table, const QString& prefix)
{
    std::array<int, N> at{};
    const QString lead = prefix.isEmpty() ? QString() : prefix + QLatin1Char('.');
    for (int i = 0; i < N; ++i)
        at[i] = row.indexOf(lead + table.columns[i].name);
    return at;
}

} // namespace tavrik::db
