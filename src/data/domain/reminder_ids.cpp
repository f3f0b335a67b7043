/*
 * Turns keys, task ids, titles and weekdays into the integer ids that notifications are filed
 * under, by pure arithmetic, so that the same input gives the same id in every run.
 */
#include "data/domain/reminder_ids.h"

#include <cstdint>

namespace tavrik::domain {

int reminderHash(const QString& text)
{
    // Unsigned, so that the sums and shifts wrap modulo 2^32 instead of overflowing a signed int.
    std::uint32_t h = 0;
    for (const QChar unit : text) {
        h += unit.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= (std::uint32_t(1) << 30) - 1;
    return h == 0 ? 1 : int(h);
}

int noteReminderId(const QString& key)
{
    return reminderHash(key);
}
int taskReminderId(const QString& taskId)
{
    return reminderHash(taskId);
}
int repeatingTaskReminderId(const QString& taskId, int weekday)
{
    return reminderHash(taskId) + weekday;
}
int snoozedReminderId(int respondedId)
{
    return respondedId ^ (1 << 30);
}
int workdayReminderId(int weekday)
{
    return workdayIdBase + weekday;
}
int reviewReminderId(int weekday)
{
    return reviewIdBase + weekday;
}
int sharedNotificationId(const QString& key)
{
    return 7600 + reminderHash(key) % 500;
}
int assignedNotificationId(const QString& taskTitle)
{
    return 7100 + reminderHash(taskTitle) % 500;
}

} // namespace tavrik::domain
