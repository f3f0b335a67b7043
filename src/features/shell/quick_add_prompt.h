#pragma once

#include <QDialog>
#include <QFuture>

class QLineEdit;
class QPushButton;

namespace tavrik {
class AppLocalizations;
class Providers;
} // namespace tavrik

namespace tavrik::ui {

// The one-line prompt of the quick capture. answered carries the text on "Add" or Enter, and the
// empty text when the prompt is dismissed.
class QuickAddPrompt final : public QDialog {
    Q_OBJECT
public:
    QuickAddPrompt(const AppLocalizations& l10n, Qt::LayoutDirection direction, QWidget* parent);

    QLineEdit* field() const { return m_field; }
    QPushButton* addButton() const { return m_add; }

signals:
    void answered(const QString& text);

private:
    QLineEdit* m_field;
    QPushButton* m_add;
};

// The quick capture of the tray and the hotkey: over the router's current page, asks for a task and
// adds it for today to the active space's main list through the write path. Nothing happens without a
// page, with an empty answer or without a main list. Finishes when the prompt is answered and the task
// written.
QFuture<void> quickAdd(Providers& providers);

} // namespace tavrik::ui
