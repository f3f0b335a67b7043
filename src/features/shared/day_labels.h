#pragma once

#include <QDate>
#include <QString>

namespace tavrik::ui {

// Dates on screens in the interface language, with plain digits 0 to 9 in both languages.
QString weekdayLabel(const QDate& date, const QString& language);         // "Thursday"
QString monthDayLabel(const QDate& date, const QString& language);        // "Mar 12"
QString weekdayMonthDayLabel(const QDate& date, const QString& language); // "Thu, Mar 12"

} // namespace tavrik::ui
