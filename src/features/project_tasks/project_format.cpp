/*
 * Turns a timestamp into date or time text in local time, using the locale picked for the
 * interface language.
 */
#include "features/project_tasks/project_format.h"

#include "l10n/formatting_locale.h"

namespace tavrik::ui {

QString projectDate(const QDateTime& date, DatePattern pattern, const QString& language)
{
    // Arabic puts the day before the month, as in "5 MMM" against "MMM 5".
    const bool arabic = language == u"ar";
    const QLocale locale = formattingLocale(language);
    QString format;
    switch (pattern) {
    case DatePattern::monthDay:
        format = arabic ? QStringLiteral("d MMM") : QStringLiteral("MMM d");
        break;
    case DatePattern::yearMonthDay:
        format = arabic ? QStringLiteral("d MMM yyyy") : QStringLiteral("MMM d, yyyy");
        break;
    case DatePattern::weekdayMonthDay:
        format = arabic ? QStringLiteral("ddd d MMM") : QStringLiteral("ddd, MMM d");
        break;
    }
    // The conversion comes before date(): 23:30 UTC is already the next day at UTC+2.
    return locale.toString(date.toLocalTime().date(), format);
}

QString projectTime(const QDateTime& time, const QString& language)
{
    const QLocale locale = formattingLocale(language);
    return locale.toString(time.toLocalTime().time(), QStringLiteral("HH:mm"));
}

} // namespace tavrik::ui
