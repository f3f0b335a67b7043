/*
 * Turns record fields into stored values and back. Writing keeps booleans as 1 or 0 and date-times
 * as whole seconds. Reading goes by the type the value actually holds, and the Row getters apply
 * the same conversions after a bounds-checked lookup.
 */
#include "platform/sql/value.h"

#include "platform/sql/local_zone.h"

namespace tavrik::sql {

int Row::indexOf(const QString& column) const
{
    const auto it = m_names->constFind(column);
    if (it == m_names->cend())
        throw Error(QStringLiteral("no column named %1 in the result").arg(column));
    return *it;
}

bool Row::isNull(int index) const
{
    return sql::isNull(m_values.at(index));
}

QString Row::text(int index) const
{
    return textOf(m_values.at(index));
}

qint64 Row::integer(int index) const
{
    return integerOf(m_values.at(index));
}

Value toValue(const QString& v)
{
    return v;
}
Value toValue(qint64 v)
{
    return v;
}
Value toValue(bool v)
{
    return qint64(v ? 1 : 0);
}
// An invalid date-time is no instant at all: NULL, rather than the epoch that Qt would report for it.
Value toValue(const QDateTime& v)
{
    if (!v.isValid())
        return {};
    return qint64(LocalZone::current().msecsSinceEpoch(v) / 1000);
}

QString textOf(const Value& v)
{
    if (const auto* s = std::get_if<QString>(&v))
        return *s;
    if (const auto* i = std::get_if<qint64>(&v))
        return QString::number(*i);
    if (const auto* d = std::get_if<double>(&v))
        return QString::number(*d);
    return {};
}

// A real loses its fraction (2.9 gives 2) and text is parsed as a decimal number. NULL and text
// that does not parse both give 0, so use isNull where that must differ from a stored 0.
qint64 integerOf(const Value& v)
{
    if (const auto* i = std::get_if<qint64>(&v))
        return *i;
    if (const auto* d = std::get_if<double>(&v))
        return qint64(*d);
    if (const auto* s = std::get_if<QString>(&v))
        return s->toLongLong();
    return 0;
}

bool booleanOf(const Value& v)
{
    return integerOf(v) != 0;
}

// NULL reads as 0 and so becomes the epoch, not an invalid date-time: test isNull first.
QDateTime dateTimeOf(const Value& v)
{
    return localDateTime(integerOf(v));
}

QDateTime localDateTime(qint64 secsSinceEpoch)
{
    return LocalZone::current().localDateTime(secsSinceEpoch);
}

} // namespace tavrik::sql
