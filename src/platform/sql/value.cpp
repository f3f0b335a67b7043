#include "platform/sql/value.h"

namespace tavrik::sql {

int Row::indexOf(const QString& column) const
{
    const auto it = m_names->constFind(column);
    if (it == m_names->cend())
        throw Error(QStringLiteral("no column named %1 in the result").arg(column));
    return *it;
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
    return qint64(v.toMSecsSinceEpoch() / 1000);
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

QDateTime dateTimeOf(const Value& v)
{
    return QDateTime::fromSecsSinceEpoch(integerOf(v));
}

} // namespace tavrik::sql
