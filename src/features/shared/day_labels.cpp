/*
 * Formats weekday and month labels, taking names from the Arabic or English locale and ordering
 * the parts to suit.
 */
#include "features/shared/day_labels.h"

#include <QLocale>

namespace tavrik::ui {

namespace {

bool isArabic(const QString& language)
{
    // A prefix test, so "ar-EG" counts as Arabic too; every other language falls back to English
    // names.
    return language.startsWith(QLatin1String("ar"));
}

QLocale localeOf(const QString& language)
{
    return QLocale(isArabic(language) ? QLocale::Arabic : QLocale::English);
}

} // namespace

QString weekdayLabel(const QDate& date, const QString& language)
{
    return localeOf(language).dayName(date.dayOfWeek(), QLocale::LongFormat);
}

QString monthDayLabel(const QDate& date, const QString& language)
{
    const QString month = localeOf(language).monthName(date.month(), QLocale::ShortFormat);
    // QString::number writes 0 to 9 whatever the locale, where QLocale could give Arabic digits.
    const QString day = QString::number(date.day());
    return isArabic(language) ? day + QLatin1Char(' ') + month : month + QLatin1Char(' ') + day;
}

QString weekdayMonthDayLabel(const QDate& date, const QString& language)
{
    const QString weekday = localeOf(language).dayName(date.dayOfWeek(), QLocale::ShortFormat);
    // The Arabic form differs in its comma as well as in the day-before-month order of
    // monthDayLabel.
    return isArabic(language) ? weekday + QStringLiteral("، ") + monthDayLabel(date, language)
                              : weekday + QStringLiteral(", ") + monthDayLabel(date, language);
}

} // namespace tavrik::ui
