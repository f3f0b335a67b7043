/*
 * Builds calendar texts from dates, taking month and weekday names from the formatting locale of
 * the given language. The functions keep no state, and dayTitle gets today from its caller instead
 * of reading the clock.
 */
#include "features/shared/calendar_labels.h"

#include "features/shared/relative_day.h"
#include "l10n/formatting_locale.h"
#include "l10n/gen/app_localizations.h"

namespace tavrik::ui {

QString monthYearLabel(const QDate& month, const QString& language)
{
    return formattingLocale(language).standaloneMonthName(month.month(), QLocale::LongFormat) +
           QLatin1Char(' ') + QString::number(month.year());
}

QStringList weekdayHeaders(const QString& language)
{
    const QLocale locale = formattingLocale(language);
    QStringList names;
    // Qt counts Monday as 1 and Sunday as 7, so the list starts on Monday in any language and a
    // day's name sits at index dayOfWeek() - 1.
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        names << locale.standaloneDayName(day, QLocale::ShortFormat);
    return names;
}

QString narrowWeekday(const QDate& day, const QString& language)
{
    return formattingLocale(language).standaloneDayName(day.dayOfWeek(), QLocale::NarrowFormat);
}

QString dayTitle(const AppLocalizations& l10n, const QDate& day, const QDate& today)
{
    if (day == today)
        return l10n.homeToday();
    // addDays carries over month and year ends, so 1 January counts as tomorrow on 31 December.
    if (day == today.addDays(1))
        return l10n.taskTomorrow();
    return fullDayLabel(day, l10n.localeName());
}

} // namespace tavrik::ui
