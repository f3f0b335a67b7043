/*
 * Shows a calendar limited to a range of days and returns the chosen one through a future. The
 * picked day stays empty until OK is clicked, so any other way of closing the dialog leaves none.
 */
#include "features/shared/date_picker.h"

#include "features/shared/picker_dialog.h"
#include "l10n/gen/app_localizations.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrik::ui {

DatePickerDialog::DatePickerDialog(const AppLocalizations& l10n, const QDate& initial, const QDate& first,
                                   const QDate& last, const QLocale& locale, QWidget* parent)
    : QDialog(parent)
    , m_calendar(pickerCalendar(initial, first, last, locale, this))
    , m_ok(new QPushButton(l10n.ok(), this))
{
    QVBoxLayout* column =
        startPickerFrame(this, QStringLiteral("datePicker"), l10n.reminderDatePickerTitle());
    column->addWidget(m_calendar);
    finishPickerFrame(this, column, l10n, m_ok);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // Stored before accept(), whose signals may lead straight to code that reads the picked
        // day.
        m_picked = m_calendar->selectedDate();
        accept();
    });
    // Activating a day, by double click or Enter, goes through the OK button, so both share one
    // path.
    connect(m_calendar, &QCalendarWidget::activated, m_ok, &QPushButton::click);
    m_calendar->setFocus();
}

QFuture<std::optional<QDate>> pickDate(QWidget* parent, const AppLocalizations& l10n, const QDate& initial,
                                       const QDate& first, const QDate& last, const QLocale& locale)
{
    // Attached to the parent's top-level window rather than to the inner widget; a null parent
    // gives a dialog without one.
    return openPicker(
        new DatePickerDialog(l10n, initial, first, last, locale, parent ? parent->window() : nullptr));
}

} // namespace tavrik::ui
