/*
 * Pins down the JSON that the payload functions build from tasks, checklist items, comments, tags,
 * project tasks and lists. Each function takes a plain struct, and dumpJson turns its result into
 * text, so no store, clock or queue is involved. Most comparisons cover the whole text, which
 * makes key names, key order and the form of empty values part of what is checked.
 */
#include "repository_fixture.h"

#include "data/repository/payloads.h"

#include <QTimeZone>

using namespace tavrik;

namespace {

// Fills the task's creation and update times, neither of which appears in the expected payload.
const QDateTime created = QDateTime::fromSecsSinceEpoch(1'700'000'000);

TEST(Payloads, TaskCarriesEveryKeyInOrder)
{
    // Nearly every field has a value of its own, so a swapped pair shows up in the text. The id,
    // originTaskId, projectId and refProjectId are set as well, although the payload does not
    // carry them.
    const db::Task task{.id = "t1",
                        .createdAt = created,
                        .updatedAt = created,
                        .listId = "l1",
                        .title = "Call \"Ana\"",
                        .type = "voice",
                        .transcript = "call ana",
                        .done = true,
                        .doneAt = QDateTime(QDate(2026, 3, 2), QTime(8, 30, 15, 250), QTimeZone::utc()),
                        .scheduledDate = QDateTime(QDate(2026, 3, 5), QTime(0, 0)),
                        .isRecurring = true,
                        .recurrence = "weekly",
                        .originTaskId = "o1",
                        .projectId = "p1",
                        .mediaId = "m1",
                        .position = 42,
                        .color = "#e0447c",
                        .tagIds = R"(["a", "b"])",
                        .priority = 3,
                        .focused = true,
                        .source = "calendar",
                        .assignee = "Ana",
                        .assignees = R"(["Ana"])",
                        .description = "ring",
                        .carriedSince = QDateTime(QDate(2026, 2, 27), QTime(0, 0)),
                        .refTaskId = "r1",
                        .refProjectTaskId = "rp1",
                        .refProjectId = "rpj",
                        .recurWeekday = 4,
                        .reminderAt = QDateTime(QDate(2026, 3, 5), QTime(7, 0), QTimeZone::utc()),
                        .reminderTime = "09:30"};
    // Moments such as done_at are sent in UTC with milliseconds, while scheduled_date and
    // carried_since are sent as bare dates. Two columns holding JSON text differ here: tagIds
    // becomes a real array, but assignees stays a string with its quotes escaped.
    EXPECT_EQ(
        dumpJson(repo::taskData(task)),
        R"({"list":"l1","title":"Call \"Ana\"","type":"voice","transcript":"call ana","done":true,)"
        R"("done_at":"2026-03-02T08:30:15.250Z","scheduled_date":"2026-03-05",)"
        R"("carried_since":"2026-02-27","is_recurring":true,"recurrence":"weekly","recur_weekday":4,)"
        R"("reminder_at":"2026-03-05T07:00:00.000Z","reminder_time":"09:30","position":42,)"
        R"("color":"#e0447c","priority":3,"source":"calendar","assignee":"Ana","assignees":"[\"Ana\"]",)"
        R"("description":"ring","focused":true,"tags":["a","b"],"media":"m1","ref_task":"r1",)"
        R"("ref_project_task":"rp1"})");
}

TEST(Payloads, ChecklistCommentAndTagPayloads)
{
    const db::SubTask item{.id = "s1", .taskId = "p1", .title = "step", .done = true, .position = 1700000000};
    // The second argument becomes the key for the parent, so one struct serves both kinds of task:
    // taskId "p1" is sent under project_task. The position must be written out in full, not in
    // exponent form.
    EXPECT_EQ(dumpJson(repo::subTaskData(item, "project_task")),
              R"({"project_task":"p1","title":"step","done":true,"position":1700000000})");
    const db::TaskComment comment{.id = "c1", .taskId = "t1", .body = "looks good", .authorName = "Ana"};
    // The body is sent under the key text, and the author's name is left out.
    EXPECT_EQ(dumpJson(repo::commentData(comment, "task")), R"({"task":"t1","text":"looks good"})");
    EXPECT_EQ(dumpJson(repo::tagData(db::Tag{.id = "g1", .name = "home"})), R"({"name":"home"})");
}

TEST(Payloads, ProjectTaskSendsEmptyValuesAndTheAssigneeIdsAsText)
{
    const db::ProjectTask bare{.id = "x", .projectId = "p1", .title = "Plan", .position = 5};
    // An unset date becomes null, whereas unset texts become empty strings and an unset priority
    // becomes 0.
    EXPECT_EQ(dumpJson(repo::projectTaskData(bare)),
              R"({"project":"p1","title":"Plan","done_date":null,"position":5,"status":"","priority":0,)"
              R"("description":"","assignee_ids":""})");
    const db::ProjectTask assigned = bare.copyWith({.assigneeIds = QString("[1,2]")});
    // The ids stay a JSON string and are not turned into an array. They are the last key, so
    // checking the end of the text is enough.
    EXPECT_TRUE(dumpJson(repo::projectTaskData(assigned)).endsWith(R"("assignee_ids":"[1,2]"})"));
}

TEST(Payloads, ListSendsItsProjectLink)
{
    const db::TaskList list{.id = "l1",
                            .name = "Launch",
                            .color = "#1fa06b",
                            .position = 103,
                            .archived = true,
                            .projectId = "p1",
                            .projectMain = true,
                            .space = "personal"};
    EXPECT_EQ(dumpJson(repo::listData(list)),
              R"({"name":"Launch","color":"#1fa06b","position":103,"archived":true,)"
              R"("project":"p1","project_main":true,"space":"personal"})");
}

} // namespace
