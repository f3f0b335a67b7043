#pragma once

#include <QDialog>
#include <QFuture>
#include <QLabel>

#include <chrono>
#include <memory>

class QLineEdit;
class QPushButton;

namespace tavrik {
class AppLocalizations;
class AppServices;
class Timer;
class TimerFactory;
} // namespace tavrik

namespace tavrik::ui {

// The one-line prompt of the quick capture. answered carries the text on "Add" or Enter, and the
// empty text when the prompt is cancelled or closed.
class QuickAddPrompt final : public QDialog {
    Q_OBJECT
public:
    QuickAddPrompt(const AppLocalizations& l10n, Qt::LayoutDirection direction, QWidget* parent);

    QLineEdit* field() const { return m_field; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void answered(const QString& text);

private:
    QLineEdit* m_field;
    QPushButton* m_add;
    QPushButton* m_cancel;
};

// The short confirmation at the bottom of the window after a quick capture; it goes by itself, and a
// newer one replaces it.
class QuickAddNotice final : public QLabel {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds duration{3000};

    QuickAddNotice(const QString& text, TimerFactory& timers, QWidget* window);
    ~QuickAddNotice() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    std::unique_ptr<Timer> m_timer;
};

// The quick capture of the tray and the hotkey: over the router's current page, asks for a task and
// adds it for today to the active space's main list through the write path, then confirms it. Nothing
// happens without a page, with an empty answer or without a main list. Finishes when the prompt is
// answered and the task written.
QFuture<void> quickAdd(AppServices& appServices);

} // namespace tavrik::ui
