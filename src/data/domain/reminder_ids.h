#pragma once

#include <QString>

namespace tavrik::domain {

// Jenkins's one-at-a-time hash of the text's UTF-16 code units, reduced to 30 bits and never 0. A later
// run cancels or replaces a notification by the id an earlier run gave it, so this must never change.
int reminderHash(const QString& text);

// A note's reminder: the hash of its key.
int noteReminderId(const QString& key);
// A one-time task reminder.
int taskReminderId(const QString& taskId);
// A repeating task's reminder on one weekday (1 = Monday to 7 = Sunday).
int repeatingTaskReminderId(const QString& taskId, int weekday);
// The snoozed copy of a notification: bit 30 flipped, so it never collides with a hashed id.
int snoozedReminderId(int respondedId);
int workdayReminderId(int weekday);
int reviewReminderId(int weekday);
// 7600 to 8099.
int sharedNotificationId(const QString& key);
// 7100 to 7599.
int assignedNotificationId(const QString& taskTitle);

inline constexpr int workdayIdBase = 900000;
inline constexpr int reviewIdBase = 910000;

} // namespace tavrik::domain
