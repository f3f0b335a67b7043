#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// The date patterns of the project screens in the interface language: day and short month, the same
// with the year, and with the weekday.
enum class DatePattern { monthDay, yearMonthDay, weekdayMonthDay };
QString projectDate(const QDateTime& date, DatePattern pattern, const QString& language);
QString projectTime(const QDateTime& time, const QString& language);

} // namespace tavrik::ui
