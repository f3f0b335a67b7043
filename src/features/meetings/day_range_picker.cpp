#include "features/meetings/day_range_picker.h"

#include "l10n/gen/app_localizations.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

QCalendarWidget* makeCalendar(const QDate& selected, const QDate& first, const QDate& last,
                              const QLocale& locale, QWidget* parent)
{
    auto* calendar = new QCalendarWidget(parent);
    calendar->setLocale(locale);
    calendar->setFirstDayOfWeek(locale.firstDayOfWeek());
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(selected);
    return calendar;
}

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
    , m_start(makeCalendar(initial.first, first, last, locale, this))
    , m_end(makeCalendar(initial.last, first, last, locale, this))
    , m_ok(new QPushButton(l10n.ok(), this))
{
    setObjectName(QStringLiteral("dayRangePicker"));
    setWindowTitle(l10n.meetingsCustomRange());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(14);
    auto* title = new QLabel(l10n.meetingsCustomRange(), this);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    layout->addWidget(title);
    auto* calendars = new QGridLayout;
    calendars->setHorizontalSpacing(16);
    calendars->addWidget(caption(l10n.meetingsRangeFrom(), this), 0, 0);
    calendars->addWidget(caption(l10n.meetingsRangeTo(), this), 0, 1);
    calendars->addWidget(m_start, 1, 0);
    calendars->addWidget(m_end, 1, 1);
    layout->addLayout(calendars);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(l10n.cancel(), this);
    cancel->setObjectName(QStringLiteral("textButton"));
    m_ok->setObjectName(QStringLiteral("filledButton"));
    m_ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);

    // The end calendar offers no day before the start, and follows the start when it moves past it.
    const auto keepOrder = [this, last] { m_end->setDateRange(m_start->selectedDate(), last); };
    connect(m_start, &QCalendarWidget::selectionChanged, this, keepOrder);
    keepOrder();
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_picked = DayRange{m_start->selectedDate(), m_end->selectedDate()};
        accept();
    });
    m_start->setFocus();
}

QFuture<std::optional<DayRange>> pickDayRange(QWidget* parent, const AppLocalizations& l10n,
                                              const DayRange& initial, const QDate& first, const QDate& last,
                                              const QLocale& locale)
{
    auto promise = std::make_shared<QPromise<std::optional<DayRange>>>();
    promise->start();
    auto* dialog =
        new DayRangePickerDialog(l10n, initial, first, last, locale, parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise](int) {
        promise->addResult(dialog->picked());
        promise->finish();
    });
    dialog->open();
    return promise->future();
}

} // namespace tavrik::ui
