/*
 * Turns ISO date texts into local times and formats them for display.
 */
#include "features/settings/instant_text.h"

namespace tavrik::ui {

std::optional<QDateTime> localInstant(const QString& isoText)
{
    // A text with no offset is read as local time, one ending in Z as UTC.
    const QDateTime at = QDateTime::fromString(isoText, Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return at.toLocalTime();
}

QString monthDayTime(const QDateTime& local, const QLocale& locale)
{
    const QString month = locale.monthName(local.date().month(), QLocale::ShortFormat);
    // QString::number ignores the locale, which keeps the digits 0 to 9 in Arabic too.
    const QString day = QString::number(local.date().day());
    const QString date = locale.language() == QLocale::Arabic ? day + QLatin1Char(' ') + month
                                                              : month + QLatin1Char(' ') + day;
    return date + QLatin1Char(' ') + local.time().toString(QStringLiteral("HH:mm"));
}

} // namespace tavrik::ui
