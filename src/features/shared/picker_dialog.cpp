/*
 * Builds the parts that picker dialogs share. A picker calls startPickerFrame first, adds its own
 * content to the returned column and then calls finishPickerFrame, which appends the button row
 * below whatever the column holds by then. Qt's parent links own the calendar, the labels and the
 * layouts, so nothing is deleted by hand.
 */
#include "features/shared/picker_dialog.h"

#include "l10n/gen/app_localizations.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrik::ui {

QCalendarWidget* pickerCalendar(const QDate& selected, const QDate& first, const QDate& last,
                                const QLocale& locale, QWidget* parent)
{
    auto* calendar = new QCalendarWidget(parent);
    calendar->setLocale(locale);
    calendar->setFirstDayOfWeek(locale.firstDayOfWeek());
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The range goes in before the selection, so the selected day is held against the final
    // limits; a range set later could still move it.
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(selected);
    return calendar;
}

QVBoxLayout* startPickerFrame(QDialog* dialog, const QString& objectName, const QString& title)
{
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);
    auto* heading = new QLabel(title, dialog);
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    column->addWidget(heading);
    return column;
}

void finishPickerFrame(QDialog* dialog, QVBoxLayout* column, const AppLocalizations& l10n, QPushButton* ok)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(l10n.cancel(), dialog);
    cancel->setObjectName(QStringLiteral("textButton"));
    ok->setObjectName(QStringLiteral("filledButton"));
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    // Only Cancel is connected here. The caller has to connect ok itself, or pressing it will not
    // accept the dialog.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace tavrik::ui
