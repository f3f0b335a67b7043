#include "test_server/time_format.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace tavrik::testserver {

std::string isoUtc(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

std::optional<qint64> parseInstant(const std::string& text)
{
    QDateTime value = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    if (!value.isValid())
        return std::nullopt;
    if (value.timeSpec() == Qt::LocalTime)
        value.setTimeZone(QTimeZone::utc());
    return value.toMSecsSinceEpoch();
}

bool isIsoDate(const std::string& text)
{
    const QString value = QString::fromStdString(text);
    return QDate::fromString(value, Qt::ISODate).isValid() ||
           QDateTime::fromString(value, Qt::ISODateWithMs).isValid();
}

std::string isoDay(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs, QTimeZone::utc())
        .date()
        .toString(Qt::ISODate)
        .toStdString();
}

} // namespace tavrik::testserver
