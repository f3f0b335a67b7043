/*
 * Lets the user choose a first and a last day on two linked calendars and hands the pair back as a
 * future. A change in the start calendar narrows the end calendar, and OK copies both selections
 * into m_picked before accepting. pickDayRange() gives the dialog to openPicker(), whose future
 * carries the result.
 */
#include "features/meetings/day_range_picker.h"

#include "features/shared/picker_dialog.h"
#include "l10n/gen/app_localizations.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

} // namespace

DayRangePickerDialog::DayRangePickerDialog(const AppLocalizations& l10n, const DayRange& initial,
                                           const QDate& first, const QDate& last, const QLocale& locale,
                                           QWidget* parent)
    : QDialog(parent)
    , m_start(pickerCalendar(initial.first, first, last, locale, this))
    , m_end(pickerCalendar(initial.last, first, last, locale, this))
    , m_ok(new QPushButton(l10n.ok(), this))
{
    QVBoxLayout* column =
        startPickerFrame(this, QStringLiteral("dayRangePicker"), l10n.meetingsCustomRange());
    auto* calendars = new QGridLayout;
    calendars->setHorizontalSpacing(16);
    calendars->addWidget(caption(l10n.meetingsRangeFrom(), this), 0, 0);
    calendars->addWidget(caption(l10n.meetingsRangeTo(), this), 0, 1);
    calendars->addWidget(m_start, 1, 0);
    calendars->addWidget(m_end, 1, 1);
    column->addLayout(calendars);
    finishPickerFrame(this, column, l10n, m_ok);

    // The end calendar offers no day before the start, and follows the start when it moves past it.
    const auto keepOrder = [this, last] { m_end->setDateRange(m_start->selectedDate(), last); };
    connect(m_start, &QCalendarWidget::selectionChanged, this, keepOrder);
    // Applies the limit to the initial range too, since no selection change has been reported for
    // it. QCalendarWidget moves a selection outside its range to the nearest allowed day: with 10
    // to 12 chosen, a start of 15 turns the end into 15.
    keepOrder();
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // Stays empty unless OK is pressed, which is how a dismissed dialog is told apart.
        m_picked = DayRange{m_start->selectedDate(), m_end->selectedDate()};
        accept();
    });
    m_start->setFocus();
}

QFuture<std::optional<DayRange>> pickDayRange(QWidget* parent, const AppLocalizations& l10n,
                                              const DayRange& initial, const QDate& first, const QDate& last,
                                              const QLocale& locale)
{
    return openPicker(
        new DayRangePickerDialog(l10n, initial, first, last, locale, parent ? parent->window() : nullptr));
}

} // namespace tavrik::ui
