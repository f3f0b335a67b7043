/*
 * Shows a calendar limited to a range of dates and returns the chosen day through a future. OK
 * stores the selected day in the dialog and accepts; pickDate() reads it when the dialog finishes
 * and passes it on. Cancelling takes the same route without storing a day.
 */
#include "features/task_editor/date_picker.h"

#include "l10n/gen/app_localizations.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrik::ui {

DatePickerDialog::DatePickerDialog(const AppLocalizations& l10n, const QDate& initial, const QDate& first,
                                   const QDate& last, const QLocale& locale, QWidget* parent)
    : QDialog(parent)
    , m_calendar(new QCalendarWidget(this))
    , m_ok(new QPushButton(l10n.ok(), this))
{
    setObjectName(QStringLiteral("datePicker"));
    setWindowTitle(l10n.reminderDatePickerTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(14);
    auto* title = new QLabel(l10n.reminderDatePickerTitle(), this);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    layout->addWidget(title);
    m_calendar->setLocale(locale);
    // The week starts as the given locale has it, for example on Sunday for US English and on
    // Monday for German.
    m_calendar->setFirstDayOfWeek(locale.firstDayOfWeek());
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setDateRange(first, last);
    // The calendar keeps the selection inside its range: with 10 to 20 May allowed, an initial 3
    // May becomes 10 May.
    m_calendar->setSelectedDate(initial);
    layout->addWidget(m_calendar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(l10n.cancel(), this);
    cancel->setObjectName(QStringLiteral("textButton"));
    m_ok->setObjectName(QStringLiteral("filledButton"));
    m_ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // Must be stored before accept(), because accept() emits finished and pickDate() reads the
        // value there.
        m_picked = m_calendar->selectedDate();
        accept();
    });
    // Enter or a double click on a day goes through the OK button, so there is one place that
    // stores the date.
    connect(m_calendar, &QCalendarWidget::activated, m_ok, &QPushButton::click);
    // Lets the arrow keys move the date as soon as the dialog opens.
    m_calendar->setFocus();
}

QFuture<std::optional<QDate>> pickDate(QWidget* parent, const AppLocalizations& l10n, const QDate& initial,
                                       const QDate& first, const QDate& last, const QLocale& locale)
{
    auto promise = std::make_shared<QPromise<std::optional<QDate>>>();
    promise->start();
    auto* dialog =
        new DatePickerDialog(l10n, initial, first, last, locale, parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog can still be read here, as deletion on close is deferred to the event loop. The
    // result has to be added before finish(), which ends the promise.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise](int) {
        promise->addResult(dialog->picked());
        promise->finish();
    });
    dialog->open();
    return promise->future();
}

} // namespace tavrik::ui
