/*
 * Writes dates as labels in the user's language, as a day relative to now or as a full weekday,
 * month and day.
 */
#include "features/shared/relative_day.h"

#include "features/shared/day_labels.h"
#include "l10n/gen/app_localizations.h"

#include <QLocale>

namespace tavrik::ui {

QString relativeDay(const AppLocalizations& l10n, const QDateTime& time, const QDateTime& now)
{
    const QDate day = time.toLocalTime().date();
    // Negative for a time after today: tomorrow gives -1 and so gets the month and day, like older
    // dates.
    const qint64 days = day.daysTo(now.toLocalTime().date());
    if (days == 0)
        return l10n.homeToday();
    if (days == 1)
        return l10n.homeYesterday();
    return monthDayLabel(day, l10n.localeName());
}

QString fullDayLabel(const QDate& date, const QString& language)
{
    // Matches regional names such as "ar_EG" too; any other language gets the English names and
    // order.
    const bool arabic = language.startsWith(QLatin1String("ar"));
    const QLocale locale(arabic ? QLocale::Arabic : QLocale::English);
    const QString weekday = locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
    const QString month = locale.monthName(date.month(), QLocale::LongFormat);
    // QString::number writes the digits 0 to 9 whatever the locale, so the Arabic label has them
    // too.
    const QString day = QString::number(date.day());
    return arabic ? weekday + QStringLiteral("، ") + day + QLatin1Char(' ') + month
                  : weekday + QStringLiteral(", ") + month + QLatin1Char(' ') + day;
}

} // namespace tavrik::ui
