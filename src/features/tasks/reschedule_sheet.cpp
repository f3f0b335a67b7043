/*
 * Lets the user move a task to another day from a sheet of choices, and offers to undo the move.
 * rescheduleDays() works out the days once, and the sheet, its labels and the calendar all use
 * that result. A choice closes the sheet and then either calls pick() directly or opens the
 * calendar, which calls pick() when accepted. pick() writes the new date and shows the undo bar
 * once the write is done. As that happens after the sheet was asked to close, the steps carry
 * copies of the task and a guarded pointer to the calling widget.
 */
#include "features/tasks/reschedule_sheet.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "data/repository/repository.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/day_labels.h"
#include "features/tasks/undo_bar.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/formatting_locale.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// A button with labels laid out inside it in place of its own text. The labels let mouse events
// through, so a click on the words reaches the button, and the accessible name stands in for the
// missing button text. Plain text format keeps markup in a label from being rendered.
QPushButton* choiceRow(QWidget* parent, const QString& title, const QString& subtitle = {})
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(title);
    auto* layout = new QVBoxLayout(button);
    layout->setContentsMargins(20, 8, 20, 8);
    layout->setSpacing(2);
    auto* titleLabel = new QLabel(title, button);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto* subtitleLabel = new QLabel(subtitle, button);
        subtitleLabel->setTextFormat(Qt::PlainText);
        subtitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        setThemedStyleSheet(subtitleLabel, [](const AppPalette& colors) {
            return QStringLiteral("color: %1;").arg(colors.neutral500.name());
        });
        layout->addWidget(subtitleLabel);
    }
    // A push button takes its size hint from its own text and icon, not from a layout inside it,
    // so the height is set by hand, after the last label is added.
    button->setMinimumHeight(layout->sizeHint().height());
    return button;
}

// Writes the day at midnight, so a time of day in the old date is dropped; undo writes the old
// value back with its time. A task without a date counts as standing on today. The services are
// held by plain pointer, so they must outlive the write and the undo bar.
void pick(QPointer<QWidget> context, AppServices& appServices, const db::Task& task, const QDate& day,
          const QDate& today)
{
    const QDateTime oldDate = task.scheduledDate.value_or(QDateTime(today, QTime(0, 0)));
    const QDateTime newDate(day, QTime(0, 0));
    AppServices* container = &appServices;
    appServices.write([task, newDate](repo::Repository& r) { return r.rescheduleTask(task, newDate); })
        .then(&appServices, [context, container, task, day, oldDate] {
            // The caller may be gone by the time the write is done. The move then stands, but no
            // undo is offered.
            if (!context)
                return;
            const auto& localization = container->localizationProvider.read();
            const QString label = weekdayMonthDayLabel(day, localization.language());
            showUndo(
                context, localization.l10n(), localization.l10n().taskMovedTo(label),
                [container, task, oldDate] {
                    container->write(
                        [task, oldDate](repo::Repository& r) { return r.rescheduleTask(task, oldDate); });
                },
                &container->timers());
        });
}

// Returns at once: open() does not block, and the chosen day arrives through the accepted signal.
// A click only selects a day; the OK button, a double click or Enter on the calendar accepts it.
void pickFromCalendar(QPointer<QWidget> context, AppServices& appServices, const db::Task& task,
                      const RescheduleDays& days)
{
    // Checked first, as the dialog takes its parent from the caller's window.
    if (!context)
        return;
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    auto* dialog = new QDialog(context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setLocale(formattingLocale(appServices.localizationProvider.read().language()));
    calendar->setMinimumDate(days.today);
    calendar->setMaximumDate(days.lastPickable);
    calendar->setSelectedDate(days.tomorrow);
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(l10n.cancel(), QDialogButtonBox::RejectRole);
    buttons->addButton(l10n.taskPickDateOk(), QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    AppServices* container = &appServices;
    // The calendar is a child of the dialog, and the connection ends with the dialog, so the plain
    // pointer is valid whenever this runs.
    QObject::connect(dialog, &QDialog::accepted, dialog, [context, container, task, calendar, days] {
        pick(context, *container, task, calendar->selectedDate(), days.today);
    });
    dialog->open();
}

} // namespace

RescheduleDays rescheduleDays(const QDate& today, const std::optional<QDateTime>& scheduledDate)
{
    RescheduleDays days;
    days.today = today;
    days.tomorrow = today.addDays(1);
    // Always a later day: from a Monday it is 7 days on, from a Wednesday 8 - 3 = 5, from a Sunday
    // 8 - 7 = 1, the same day as tomorrow.
    days.nextMonday = today.addDays(today.dayOfWeek() == 1 ? 7 : 8 - today.dayOfWeek());
    // Compares dates without their time, so a task due later today, an overdue one and one without
    // a date do not get this choice.
    days.offerBackToToday = scheduledDate && scheduledDate->date() > today;
    // 1 January five years on: for each day of 2025 it is 2030-01-01, so the span shrinks as the
    // year goes by.
    days.lastPickable = QDate(today.year() + 5, 1, 1);
    return days;
}

BottomSheet* showRescheduleSheet(QWidget* context, AppServices& appServices, const db::Task& task)
{
    // The clock is read once, so labels and choices agree on what today is even when the sheet
    // stays open past midnight.
    const RescheduleDays days = rescheduleDays(appServices.clock().now().date(), task.scheduledDate);
    const auto& localization = appServices.localizationProvider.read();
    const AppLocalizations& l10n = localization.l10n();
    const QString language = localization.language();

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    auto* title = new BidiText(task.title, content);
    title->setMaxLines(2);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setContentsMargins(20, 8, 20, 0);
    layout->addWidget(title);
    auto* subtitle = new QLabel(l10n.taskReschedule(), content);
    subtitle->setContentsMargins(20, 0, 20, 8);
    setThemedStyleSheet(subtitle, [](const AppPalette& colors) {
        return QStringLiteral("color: %1;").arg(colors.neutral500.name());
    });
    layout->addWidget(subtitle);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    auto* sheet = new BottomSheet(context, content);
    QPointer<QWidget> caller(context);
    // The choices below capture by value, which copies the task; a pointer keeps them from copying
    // the services too.
    AppServices* container = &appServices;
    // Closes the sheet before acting, so the calendar or the undo bar does not come up while the
    // sheet is still to be closed. The sheet must exist by now, as it is the context of each
    // connection.
    const auto addChoice = [&](QPushButton* button, std::function<void()> act) {
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, act = std::move(act)] {
            sheet->closeSheet();
            act();
        });
    };
    addChoice(choiceRow(content, l10n.taskTomorrow(), weekdayLabel(days.tomorrow, language)),
              [=] { pick(caller, *container, task, days.tomorrow, days.today); });
    addChoice(choiceRow(content, l10n.taskNextMonday(), monthDayLabel(days.nextMonday, language)),
              [=] { pick(caller, *container, task, days.nextMonday, days.today); });
    addChoice(choiceRow(content, l10n.taskPickDate()),
              [=] { pickFromCalendar(caller, *container, task, days); });
    if (days.offerBackToToday)
        addChoice(choiceRow(content, l10n.taskBackToToday()),
                  [=] { pick(caller, *container, task, days.today, days.today); });
    sheet->open();
    return sheet;
}

} // namespace tavrik::ui
