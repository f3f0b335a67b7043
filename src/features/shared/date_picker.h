#pragma once

#include <QDate>
#include <QDialog>
#include <QFuture>

#include <optional>

class QCalendarWidget;
class QPushButton;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// Asks for a calendar day between first and last, starting on initial.
class DatePickerDialog final : public QDialog {
    Q_OBJECT
public:
    DatePickerDialog(const AppLocalizations& l10n, const QDate& initial, const QDate& first,
                     const QDate& last, const QLocale& locale, QWidget* parent);

    QCalendarWidget* calendar() const { return m_calendar; }
    QPushButton* okButton() const { return m_ok; }
    const std::optional<QDate>& picked() const { return m_picked; }

private:
    QCalendarWidget* m_calendar;
    QPushButton* m_ok;
    std::optional<QDate> m_picked;
};

// The picked day, or none when the dialog was dismissed.
QFuture<std::optional<QDate>> pickDate(QWidget* parent, const AppLocalizations& l10n, const QDate& initial,
                                       const QDate& first, const QDate& last, const QLocale& locale);

} // namespace tavrik::ui
