#pragma once

#include <QDialog>
#include <QFuture>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// The one-field dialog that asks for a name or a line of text.
class PromptTextDialog final : public QDialog {
    Q_OBJECT
public:
    PromptTextDialog(const AppLocalizations& l10n, const QString& hint, const QString& title,
                     const std::optional<QString>& confirm, const QString& initial, QWidget* parent);

    QLineEdit* field() const { return m_field; }
    QPushButton* confirmButton() const { return m_confirm; }
    QToolButton* closeButton() const { return m_close; }
    // The field's text trimmed at both ends, once confirmed; none when closed any other way.
    const std::optional<QString>& answer() const { return m_answer; }

private:
    void confirm();

    QLineEdit* m_field;
    QPushButton* m_confirm;
    QToolButton* m_close;
    std::optional<QString> m_answer;
};

// Asks for one line of text over parent's window; the button reads confirm, or "Create" when none. Gives
// the trimmed text (which may be empty), or none when the dialog was dismissed.
QFuture<std::optional<QString>> promptText(QWidget* parent, const AppLocalizations& l10n, const QString& hint,
                                           const QString& title, const std::optional<QString>& confirm = {},
                                           const QString& initial = {});

} // namespace tavrik::ui
