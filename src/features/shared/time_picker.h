#pragma once

#include <QDialog>
#include <QFuture>
#include <QTime>

#include <optional>

class QTimeEdit;
class QPushButton;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// Asks for a time of day, starting at the given one.
class TimePickerDialog final : public QDialog {
    Q_OBJECT
public:
    TimePickerDialog(const AppLocalizations& l10n, const QTime& initial, const QLocale& locale,
                     QWidget* parent);

    QTimeEdit* editor() const { return m_editor; }
    QPushButton* okButton() const { return m_ok; }
    const std::optional<QTime>& picked() const { return m_picked; }

private:
    QTimeEdit* m_editor;
    QPushButton* m_ok;
    std::optional<QTime> m_picked;
};

// The picked time, or none when the dialog was dismissed.
QFuture<std::optional<QTime>> pickTime(QWidget* parent, const AppLocalizations& l10n, const QTime& initial,
                                       const QLocale& locale);

} // namespace tavrik::ui
