#pragma once

#include <QDialog>
#include <QFuture>
#include <QLineEdit>
#include <QLocale>
#include <QTime>

#include <optional>

class QLabel;
class QPushButton;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// A time of day as a user types it: 24-hour ("17:30", "9:05") or 12-hour with AM or PM in any case
// ("5:30 PM", "5:30pm", "12 am"), in Latin digits or the locale's own, with the locale's AM and PM
// texts too. None for anything else.
std::optional<QTime> parseTypedTime(const QString& text, const QLocale& locale);

// The typed field of the time picker: shows a time in the locale's short format and reads back what
// was typed.
class TimeField final : public QLineEdit {
    Q_OBJECT
public:
    explicit TimeField(const QLocale& locale, QWidget* parent = nullptr);

    void setTime(const QTime& time);
    // None while the text is not a time.
    std::optional<QTime> time() const;

private:
    QLocale m_timeLocale;
};

// Asks for a time of day, starting at the given one. A text that is not a time is refused with a
// message and the dialog stays open.
class TimePickerDialog final : public QDialog {
    Q_OBJECT
public:
    TimePickerDialog(const AppLocalizations& l10n, const QTime& initial, const QLocale& locale,
                     QWidget* parent);

    TimeField* editor() const { return m_editor; }
    QPushButton* okButton() const { return m_ok; }
    QLabel* errorLabel() const { return m_error; }
    const std::optional<QTime>& picked() const { return m_picked; }

private:
    void confirm();

    TimeField* m_editor;
    QPushButton* m_ok;
    QLabel* m_error;
    std::optional<QTime> m_picked;
};

// The picked time, or none when the dialog was dismissed.
QFuture<std::optional<QTime>> pickTime(QWidget* parent, const AppLocalizations& l10n, const QTime& initial,
                                       const QLocale& locale);

} // namespace tavrik::ui
