#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// The day of a card's last change: "Today", "Yesterday", else the short month and day. Calendar days
// are counted in local time, so a change at 23:59 reads "Yesterday" two minutes later.
QString relativeDay(const AppLocalizations& l10n, const QDateTime& time, const QDateTime& now);

// The title of the home screen: weekday, month and day in full ("Sunday, December 13").
QString fullDayLabel(const QDate& date, const QString& language);

} // namespace tavrik::ui
