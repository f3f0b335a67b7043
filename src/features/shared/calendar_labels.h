#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// Dates of the planning screens in the interface language, with plain digits in both languages.
QString monthYearLabel(const QDate& month, const QString& language); // "March 2026"
// The stand-alone short weekday names, Monday first.
QStringList weekdayHeaders(const QString& language);
// The stand-alone narrow weekday name of the day.
QString narrowWeekday(const QDate& day, const QString& language);
// "Today", "Tomorrow", else the weekday, month and day in full.
QString dayTitle(const AppLocalizations& l10n, const QDate& day, const QDate& today);

} // namespace tavrik::ui
