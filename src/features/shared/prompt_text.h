#pragma once

#include <QFuture>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// The one-field dialog that asks for a name or a line of text, drawn as a card over its dimmed window.
class PromptTextDialog final : public QWidget {
    Q_OBJECT
public:
    PromptTextDialog(const AppLocalizations& l10n, const QString& hint, const QString& title,
                     const std::optional<QString>& confirm, const QString& initial, QWidget* parent);

    QLineEdit* field() const { return m_field; }
    QPushButton* confirmButton() const { return m_confirm; }
    QToolButton* closeButton() const { return m_close; }
    // The field's text trimmed at both ends, once confirmed; none when closed any other way.
    const std::optional<QString>& answer() const { return m_answer; }

signals:
    // The button, Enter or the close button ended the question.
    void finished();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void confirm();

    QLineEdit* m_field;
    QPushButton* m_confirm;
    QToolButton* m_close;
    std::optional<QString> m_answer;
};

// Asks for one line of text over parent's window; the button reads confirm, or "Create" when none. Gives
// the trimmed text (which may be empty), or none when the dialog was dismissed: by its close button,
// Escape or a click on the window around it.
QFuture<std::optional<QString>> promptText(QWidget* parent, const AppLocalizations& l10n, const QString& hint,
                                           const QString& title, const std::optional<QString>& confirm = {},
                                           const QString& initial = {});

} // namespace tavrik::ui
