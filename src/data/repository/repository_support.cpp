/*
 * Turns dates, texts and numbers into the fixed forms that the repository stores and queues. The
 * functions keep no state, and absent values become JSON null or an empty list rather than errors.
 */
#include "data/repository/repository_support.h"

namespace tavrik::repo {

QDateTime dateOnly(const QDateTime& t)
{
    // Where a clock change skips midnight, Qt gives the first valid moment of that day.
    return t.date().startOfDay();
}

QString isoDate(const QDate& d)
{
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

Json encodeDate(const std::optional<QDateTime>& day)
{
    if (!day)
        return nullptr;
    return isoDate(*day);
}

Json textOrNull(const std::optional<QString>& text)
{
    if (!text)
        return nullptr;
    return *text;
}

// QDateTime holds milliseconds only, so the optional microsecond digits never appear.
QString utcInstant(const QDateTime& instant)
{
    // Date and time are both taken after the conversion, since the UTC day can differ from the
    // local one.
    const QDateTime utc = instant.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    return QStringLiteral("%1T%2:%3:%4.%5Z")
        .arg(isoDate(d))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(t.msec(), 3, 10, QLatin1Char('0'));
}

Json encodeInstant(const std::optional<QDateTime>& instant)
{
    if (!instant)
        return nullptr;
    return utcInstant(*instant);
}

QString itemColor(qint64 n)
{
    // The second modulo keeps negative numbers in range: -1 % 6 is -1, plus 6 is 5, so the last
    // colour is used.
    const qint64 index =
        ((n % qint64(itemPalette.size())) + qint64(itemPalette.size())) % qint64(itemPalette.size());
    return QString::fromLatin1(itemPalette[size_t(index)]);
}

QStringList projectStatusList(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return {};
    const std::optional<Json> parsed = parseJson(*text);
    if (!parsed || !parsed->is_array())
        return {};
    QStringList states;
    for (const Json& element : *parsed) {
        if (!element.is_string())
            continue;
        const QString name = fromStd(element.get<std::string>()).trimmed();
        if (!name.isEmpty())
            states << name;
    }
    return states;
}

} // namespace tavrik::repo
