#pragma once

#include <QString>

namespace tavrik::domain {

// The texts of the notifications in one interface language.
struct ReminderTexts {
    QString language;
    QString appTitle;
    QString reminder;
    QString taskReminder;
    QString repeatingTask;
    QString snoozedReminder;
    QString workdayTitle;
    QString workdayBody;
    QString briefingTitle;
    QString reviewTitle;
    QString reviewBody;
    QString sharedTitle;
    QString assignedTitle;
    QString snooze10Label;
    QString snooze60Label;

    QString sharedBody(const QString& who, const QString& title) const;
};

const ReminderTexts& englishReminderTexts();
// The texts of a language; a language without texts of its own gets the English ones.
const ReminderTexts& reminderTextsFor(const QString& language);

} // namespace tavrik::domain
