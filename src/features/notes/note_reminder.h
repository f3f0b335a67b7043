#pragma once

#include <QDateTime>
#include <QFuture>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// "Reminder " with the reminder's day and time in the interface language.
QString reminderLineText(const AppLocalizations& l10n, const QLocale& locale, const QDateTime& at);

// The first day the reminder's date picker offers, the last, and where it opens: the current reminder,
// else an hour from now, kept inside the range so the picker always opens.
struct ReminderPickerRange {
    QDate first;
    QDate last;
    QDateTime initial;
};
ReminderPickerRange reminderPickerRange(const QDateTime& now, const std::optional<QDateTime>& current);

// The day, then the time of day: the local moment at that minute, or none when either was dismissed or
// the context went away meanwhile.
QFuture<std::optional<QDateTime>> pickReminderTime(QWidget* context, const AppLocalizations& l10n,
                                                   const QLocale& locale, const ReminderPickerRange& range);

// The compact line at the top of a note with a reminder: an alarm, the reminder's day and time, and a
// button that clears it.
class NoteReminderLine final : public QWidget {
    Q_OBJECT
public:
    explicit NoteReminderLine(QWidget* parent = nullptr);

    void show(const QString& text, const QString& clearTooltip);
    QLabel* label() const { return m_text; }
    QToolButton* clearButton() const { return m_clear; }

signals:
    void clearRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void tint();

    QLabel* m_icon;
    QLabel* m_text;
    QToolButton* m_clear;
};

} // namespace tavrik::ui
