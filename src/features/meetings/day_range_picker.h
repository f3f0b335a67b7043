#pragma once

#include "features/meetings/meeting_filters.h"

#include <QDialog>
#include <QFuture>

#include <optional>

class QCalendarWidget;
class QPushButton;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// Asks for a range of whole days between first and last with two calendars; the end never comes
// before the start.
class DayRangePickerDialog final : public QDialog {
    Q_OBJECT
public:
    DayRangePickerDialog(const AppLocalizations& l10n, const DayRange& initial, const QDate& first,
                         const QDate& last, const QLocale& locale, QWidget* parent);

    QCalendarWidget* startCalendar() const { return m_start; }
    QCalendarWidget* endCalendar() const { return m_end; }
    QPushButton* okButton() const { return m_ok; }
    const std::optional<DayRange>& picked() const { return m_picked; }

private:
    QCalendarWidget* m_start;
    QCalendarWidget* m_end;
    QPushButton* m_ok;
    std::optional<DayRange> m_picked;
};

// The picked range, or none when the dialog was dismissed.
QFuture<std::optional<DayRange>> pickDayRange(QWidget* parent, const AppLocalizations& l10n,
                                              const DayRange& initial, const QDate& first, const QDate& last,
                                              const QLocale& locale);

} // namespace tavrik::ui
