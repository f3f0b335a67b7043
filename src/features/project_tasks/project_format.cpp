#include "features/project_tasks/project_format.h"

#include "l10n/formatting_locale.h"

namespace tavrik::ui {

QString projectDate(const QDateTime& date, DatePattern pattern, const QString& language)
{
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
    return locale.toString(date.toLocalTime().date(), format);
}

QString projectTime(const QDateTime& time, const QString& language)
{
    const QLocale locale = formattingLocale(language);
    return locale.toString(time.toLocalTime().time(), QStringLiteral("HH:mm"));
}

QColor priorityColor(qint64 priority)
{
    switch (priority) {
    case 3:
        return QColor(0xE5, 0x39, 0x35);
    case 2:
        return QColor(0xF9, 0xA8, 0x25);
    case 1:
        return QColor(0x4F, 0xC3, 0xF7);
    default:
        return {};
    }
}

} // namespace tavrik::ui
