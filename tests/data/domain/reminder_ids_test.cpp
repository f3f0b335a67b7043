/*
 * Pins the numbers the reminder id functions return for known texts, using literals so that a
 * change in the hash shows up here. The ids of notes, tasks, repeating tasks and shown
 * notifications are all built on that one hash.
 */
#include "data/domain/reminder_ids.h"

#include <gtest/gtest.h>

namespace tavrik::domain {
namespace {

TEST(ReminderIds, HashIsTheThirtyBitOneAtATimeHash)
{
    struct Case {
        QString text;
        int hash;
    };
    const std::vector<Case> cases{
        {QStringLiteral("abc"), 756227931},
        {QString(), 1}, // 0 is never used
        {QStringLiteral("تذكير"), 484237689},
        {QStringLiteral("😀"), 472421242}, // two UTF-16 code units
        {QStringLiteral("3f2b8c1e-0000-4000-8000-000000000001"), 643772384},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reminderHash(c.text), c.hash) << c.text.toStdString();
        EXPECT_LT(reminderHash(c.text), 1 << 30);
    }
}

TEST(ReminderIds, IdsOfEachKind)
{
    EXPECT_EQ(noteReminderId(QStringLiteral("abc")), 756227931);
    EXPECT_EQ(taskReminderId(QStringLiteral("abc")), 756227931);
    EXPECT_EQ(repeatingTaskReminderId(QStringLiteral("abc"), 7), 756227938);
    // Snoozing flips bit 30, which the hash leaves clear: 756227931 + 1073741824 = 1829969755, and
    // a second flip gives the first id back.
    EXPECT_EQ(snoozedReminderId(756227931), 1829969755);
    EXPECT_EQ(snoozedReminderId(1829969755), 756227931);
    EXPECT_EQ(snoozedReminderId(0), 1 << 30);
    EXPECT_EQ(workdayReminderId(1), 900001);
    EXPECT_EQ(reviewReminderId(7), 910007);
    // Both ids are a base plus the hash modulo 500: 756227931 % 500 = 431, hence 7600 + 431 and
    // 7100 + 431.
    EXPECT_EQ(sharedNotificationId(QStringLiteral("abc")), 8031);
    EXPECT_EQ(assignedNotificationId(QStringLiteral("abc")), 7531);
}

TEST(ReminderIds, SharedAndAssignedStayInTheirRanges)
{
    for (int i = 0; i < 2000; ++i) {
        const QString text = QStringLiteral("list:%1").arg(i);
        EXPECT_GE(sharedNotificationId(text), 7600);
        EXPECT_LE(sharedNotificationId(text), 8099);
        EXPECT_GE(assignedNotificationId(text), 7100);
        EXPECT_LE(assignedNotificationId(text), 7599);
    }
}

} // namespace
} // namespace tavrik::domain
