#pragma once

#include <QDate>
#include <QStringList>
#include <QTime>

namespace tavrik::ui {

// What the task editor lets the user change, held until Save.
struct TaskEditorFields {
    QString title;
    QString description;
    int priority = 0;
    bool done = false;
    QStringList assignees;
    // An ordered set: insertion order kept, no repeats.
    QStringList tagIds;
    // "none", "daily", "weekdays" or "weekly".
    QString recurrence = QStringLiteral("none");
    bool remind = false;
    QTime reminderTime{9, 0};
    QDate reminderDate;

    bool operator==(const TaskEditorFields&) const = default;

    bool repeatEquals(const TaskEditorFields& other) const
    {
        return recurrence == other.recurrence && remind == other.remind &&
               reminderTime == other.reminderTime && reminderDate == other.reminderDate;
    }
};

} // namespace tavrik::ui
