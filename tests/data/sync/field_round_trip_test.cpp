/*
 * Takes sample server rows through the pull's reader into a record, then through the payload
 * builder that a queued change uses, and compares both results with literals written out in the
 * test. Each test hands expectTrips a reader, a sender and its rows; the first row carries the
 * full set of keys and the later ones show the defaults for absent keys. Some fields differ
 * between the two sides on purpose, because the server sends values that a change does not send
 * back. A new synced field therefore needs its key, its record member and, if it is sent, its
 * payload text here.
 */
#include "store_test.h"

#include "data/repository/payloads.h"
#include "data/sync/pull_rows.h"
#include "data/sync/sync_types.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tavrik;
using tavrik::sync::JsonFields;

namespace {

// These three instants have to match the texts in serverRow: 08:00 UTC here is
// "2026-03-01T08:00:00.000Z" there. They are an hour apart so that swapping two of the columns
// would fail the comparison.
const QDateTime created(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
const QDateTime updated(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
const QDateTime deleted(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);

QDateTime day(int y, int m, int d)
{
    // A date without a time is expected as the start of that day in the local zone, so the tests
    // hold in whatever zone they run. startOfDay also copes with zones where a clock change skips
    // midnight.
    return QDate(y, m, d).startOfDay();
}

template <class Record>
Json payload(const Record& record)
{
    // Resolving payloadOf by the record's type inside a template gives one plain function per
    // record, such as payload<db::Note>, that can be passed to expectTrips as the sender.
    return repo::payloadOf(record);
}

// One server row read by the pull, and what a queued change of that row sends back.
template <class Record>
struct Trip {
    const char* server;
    Record pulled;
    // May stay null only when expectTrips gets no sender; with a sender it is compared as text and
    // must be set.
    const char* sent = nullptr;
};

// The synced columns of a row: "deleted_at" is given in each entity's first row, which holds every key,
// and left out of the rest, which hold only the keys that must be there.
Json serverRow(const char* keys, bool deletedToo)
{
    Json row = Json::parse(keys);
    Json synced{{"created_at", "2026-03-01T08:00:00.000Z"}, {"updated_at", "2026-03-01T09:00:00.000Z"}};
    // Without the key the record's deletedAt must keep its default, so later rows also check that
    // a live row is not read as deleted.
    if (deletedToo)
        synced["deleted_at"] = "2026-03-01T10:00:00.000Z";
    // Keys of the row win over the common ones, so a row could state its own created_at if a test
    // needed it.
    synced.update(row);
    return synced;
}

// Every entity's rows go in by the pull's rules and come out as its change's payload, field by field:
// a key dropped, renamed or converted otherwise on either side changes the record or the payload. Keys
// the pull reads as whole numbers refuse a fraction, and those it reads as numbers truncate one.
template <class Record>
void expectTrips(Record (*reader)(const JsonFields&), const std::function<Json(const Record&)>& send,
                 std::initializer_list<Trip<Record>> trips, std::initializer_list<const char*> wholeKeys = {})
{
    for (const Trip<Record>& trip : trips) {
        // Adds the row's JSON to a failure message, since the expectations below are shared by the
        // rows of a test.
        SCOPED_TRACE(trip.server);
        // The loop variable has to stay a reference: the test for the first row compares
        // addresses, and a copy would never match begin().
        const bool full = &trip == trips.begin();
        const Json row = serverRow(trip.server, full);
        const Record pulled = reader(JsonFields(row, "row", 0));
        // Compares whole records, so a member left out of the expected initializer is checked too,
        // against its default.
        EXPECT_EQ(pulled, trip.pulled);
        if (send) {
            // Compares the dumped text, not the JSON values, so the order of keys and the form of
            // numbers count as well: 7 and 7.0 would differ. Reordering the fields in a payload
            // builder means reordering the literals here.
            EXPECT_EQ(send(pulled).dump(), trip.sent);
        }
        // Runs for the first row alone, as it holds the keys in question. Each one is replaced by
        // 2.5 in a fresh copy, so a refusal can come from that key and not from one changed before
        // it.
        for (const char* key : full ? wholeKeys : std::initializer_list<const char*>()) {
            Json fraction = row;
            fraction[key] = 2.5;
            EXPECT_THROW(reader(JsonFields(fraction, "row", 0)), sync::SyncFormatError) << key;
        }
    }
}

TEST(FieldRoundTrip, TaskLists)
{
    // The record type is named because it can't be deduced from the nested braces. is_main,
    // shared_role and owner_name are read but not sent back. The second row leaves out the
    // optional keys: project_main is read as false, and the payload still carries position 0, a
    // null project and the space "work". A fractional position is refused here, unlike the
    // position of a checklist item.
    expectTrips<db::TaskList>(
        sync::readRecord<db::TaskList>, repo::listData,
        {{R"({"id":"l1","name":"Launch","color":"#1fa06b","is_main":true,"position":103,"archived":true,
              "project":"p1","project_main":true,"shared_role":"editor","owner_name":"Ana",
              "space":"personal"})",
          {.id = "l1",
           .createdAt = created,
           .updatedAt = updated,
           .deletedAt = deleted,
           .name = "Launch",
           .color = "#1fa06b",
           .isMain = true,
           .position = 103,
           .archived = true,
           .projectId = "p1",
           .projectMain = true,
           .sharedRole = "editor",
           .ownerName = "Ana",
           .space = "personal"},
          R"({"name":"Launch","color":"#1fa06b","position":103,"archived":true,"project":"p1",)"
          R"("project_main":true,"space":"personal"})"},
         {R"({"id":"l2","name":"Inbox","color":"#3563e9"})",
          {.id = "l2",
           .createdAt = created,
           .updatedAt = updated,
           .name = "Inbox",
           .color = "#3563e9",
           .projectMain = false},
          R"({"name":"Inbox","color":"#3563e9","position":0,"archived":false,"project":null,)"
          R"("project_main":false,"space":"work"})"}},
        {"position"});
}

TEST(FieldRoundTrip, TagsAndComments)
{
    // A tag's change carries its name and nothing else; the id and the times are not part of the
    // payload.
    expectTrips<db::Tag>(
        sync::readRecord<db::Tag>, repo::tagData,
        {{R"({"id":"g1","name":"home"})",
          {.id = "g1", .createdAt = created, .updatedAt = updated, .deletedAt = deleted, .name = "home"},
          R"({"name":"home"})"}});
    // A comment record has one taskId for either kind of parent and does not say which it is. The
    // caller names the kind, and that name becomes the payload key, so the same member goes out as
    // "task" or as "project_task".
    const auto sendToTask = [](const db::TaskComment& c) { return repo::commentData(c, "task"); };
    const auto sendToProjectTask = [](const db::TaskComment& c) {
        return repo::commentData(c, "project_task");
    };
    // With both parents in the row, "task" wins: taskId is "t1" and "pt1" is dropped. The author's
    // name is read for display but not sent. The server's "text" is the record's body.
    expectTrips<db::TaskComment>(
        sync::readRecord<db::TaskComment>, sendToTask,
        {{R"({"id":"c1","task":"t1","project_task":"pt1","text":"looks good","author_name":"Ana"})",
          {.id = "c1",
           .createdAt = created,
           .updatedAt = updated,
           .deletedAt = deleted,
           .taskId = "t1",
           .body = "looks good",
           .authorName = "Ana"},
          R"({"task":"t1","text":"looks good"})"}});
    // With "task" absent, the parent comes from "project_task". A missing text is read as empty
    // and sent as an empty string, not as null.
    expectTrips<db::TaskComment>(
        sync::readRecord<db::TaskComment>, sendToProjectTask,
        {{R"({"id":"c2","project_task":"pt1"})",
          {.id = "c2", .createdAt = created, .updatedAt = updated, .deletedAt = deleted, .taskId = "pt1"},
          R"({"project_task":"pt1","text":""})"}});
}

TEST(FieldRoundTrip, ChecklistItems)
{
    // Checklist items share the comments' scheme: one taskId in the record, and a sender that is
    // told the parent's key.
    const auto sendToTask = [](const db::SubTask& s) { return repo::subTaskData(s, "task"); };
    const auto sendToProjectTask = [](const db::SubTask& s) { return repo::subTaskData(s, "project_task"); };
    // Again "task" is preferred over "project_task". The position is read as a number and cut, not
    // rounded: 7.9 is stored as 7 and sent as 7.
    expectTrips<db::SubTask>(
        sync::readRecord<db::SubTask>, sendToTask,
        {{R"({"id":"s1","task":"t1","project_task":"pt1","title":"step","done":true,"position":7.9})",
          {.id = "s1",
           .createdAt = created,
           .updatedAt = updated,
           .deletedAt = deleted,
           .taskId = "t1",
           .title = "step",
           .done = true,
           .position = 7},
          R"({"task":"t1","title":"step","done":true,"position":7})"}});
    // The project task is taken as parent when it is the only one given, and the absent done and
    // position are sent as false and 0.
    expectTrips<db::SubTask>(sync::readRecord<db::SubTask>, sendToProjectTask,
                             {{R"({"id":"s2","project_task":"pt1","title":"step"})",
                               {.id = "s2",
                                .createdAt = created,
                                .updatedAt = updated,
                                .deletedAt = deleted,
                                .taskId = "pt1",
                                .title = "step"},
                               R"({"project_task":"pt1","title":"step","done":false,"position":0})"}});
}

TEST(FieldRoundTrip, Notes)
{
    // Attendees arrive as a JSON array, are kept in the record as the compact text of that array,
    // and go out as an array again; with none given the payload has an empty array. The duration
    // is cut from 1800.9 to 1800, and the 250 milliseconds of meeting_at survive both ways. In the
    // short row, absent times and the absent duration are sent as null, while kind, space and
    // color are sent with their defaults "note", "work" and "#7c5cf0".
    expectTrips<db::Note>(
        sync::readRecord<db::Note>, payload<db::Note>,
        {{R"({"id":"n1","title":"Standup","body":"notes","is_voice":true,"media":"m1",
              "reminder_at":"2026-03-03T08:30:00.000Z","color":"#e0447c","archived":true,"pinned":true,
              "project":"p1","space":"personal","kind":"meeting","meeting_at":"2026-03-02T09:00:00.250Z",
              "duration_s":1800.9,"attendees":["Ana","Bo"]})",
          {.id = "n1",
           .createdAt = created,
           .updatedAt = updated,
           .deletedAt = deleted,
           .title = "Standup",
           .body = "notes",
           .isVoice = true,
           .mediaId = "m1",
           .reminderAt = QDateTime(QDate(2026, 3, 3), QTime(8, 30), Qt::UTC),
           .color = "#e0447c",
           .archived = true,
           .pinned = true,
           .projectId = "p1",
           .space = "personal",
           .kind = "meeting",
           .meetingAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0, 250), Qt::UTC),
           .durationS = 1800,
           .attendees = R"(["Ana","Bo"])"},
          R"({"title":"Standup","body":"notes","is_voice":true,"reminder_at":"2026-03-03T08:30:00.000Z",)"
          R"("color":"#e0447c","media":"m1","archived":true,"pinned":true,"project":"p1","space":"personal",)"
          R"("kind":"meeting","meeting_at":"2026-03-02T09:00:00.250Z","duration_s":1800,"attendees":["Ana","Bo"]})"},
         {R"({"id":"n2","title":"Groceries"})",
          {.id = "n2", .createdAt = created, .updatedAt = updated, .title = "Groceries", .color = "#7c5cf0"},
          R"({"title":"Groceries","body":"","is_voice":false,"reminder_at":null,"color":"#7c5cf0",)"
          R"("media":null,"archived":false,"pinned":false,"project":null,"space":"work","kind":"note",)"
          R"("meeting_at":null,"duration_s":null,"attendees":[]})"}});
}

TEST(FieldRoundTrip, Projects)
{
    // Here task_statuses is a string that happens to contain JSON, so it stays a string in the
    // record and in the payload, unlike a note's attendees. Dates go out as plain days, which
    // works because they are read and written as local days. Position 4.7 becomes 4. The shared
    // role and the owner's name are not sent. Without the optional keys the status is sent as
    // "ongoing", the missing dates as null and task_statuses as an empty string.
    expectTrips<db::Project>(
        sync::readRecord<db::Project>, payload<db::Project>,
        {{R"({"id":"p1","name":"Launch","description":"Ship it","start_date":"2026-03-02",
              "deadline":"2026-04-30","status":"paused","paused_until":"2026-03-20","color":"#e39a17",
              "pinned":true,"position":4.7,"shared_role":"viewer","owner_name":"Bo","space":"personal",
              "task_statuses":"[\"todo\",\"done\"]"})",
          {.id = "p1",
           .createdAt = created,
           .updatedAt = updated,
           .deletedAt = deleted,
           .name = "Launch",
           .description = "Ship it",
           .startDate = day(2026, 3, 2),
           .deadline = day(2026, 4, 30),
           .status = "paused",
           .pausedUntil = day(2026, 3, 20),
           .color = "#e39a17",
           .pinned = true,
           .position = 4,
           .sharedRole = "viewer",
           .ownerName = "Bo",
           .space = "personal",
           .taskStatuses = R"(["todo","done"])"},
          R"({"name":"Launch","description":"Ship it","start_date":"2026-03-02","deadline":"2026-04-30",)"
          R"("status":"paused","paused_until":"2026-03-20","color":"#e39a17","space":"personal",)"
          R"("pinned":true,"position":4,"task_statuses":"[\"todo\",\"done\"]"})"},
         {R"({"id":"p2","name":"Plan","start_date":"2026-03-02"})",
          {.id = "p2",
           .createdAt = created,
           .updatedAt = updated,
           .name = "Plan",
           .startDate = day(2026, 3, 2),
           .color = "#3563e9",
           .pinned = false,
           .position = 0},
          R"({"name":"Plan","description":"","start_date":"2026-03-02","deadline":null,"status":"ongoing",)"
          R"("paused_until":null,"color":"#3563e9","space":"work","pinned":false,"position":0,)"
          R"("task_statuses":""})"}});
}

TEST(FieldRoundTrip, Tasks)
{
    // Two list-like fields travel differently: tags are an array on the wire and text in the
    // record, while assignees are a string on both sides. Priority 3.6 is cut to 3 and
    // recur_weekday 4.2 to 4, but position must be whole. origin_task, project and ref_project are
    // read and then left out of the payload, so a change can't alter them. In the short row absent
    // references and times are sent as null, absent texts as empty strings, and the recurrence as
    // "none".
    expectTrips<db::Task>(
        sync::readRecord<db::Task>, repo::taskData,
        {{R"({"id":"t1","list":"l1","title":"Call Ana","type":"voice","transcript":"call ana","done":true,
              "done_at":"2026-03-02T08:30:15.250Z","scheduled_date":"2026-03-05","is_recurring":true,
              "recurrence":"weekly","origin_task":"o1","project":"p1","media":"m1","position":42,
              "color":"#e0447c","tags":["a","b"],"priority":3.6,"focused":true,"source":"calendar",
              "assignee":"Ana","assignees":"[\"Ana\"]","description":"ring","carried_since":"2026-02-27",
              "ref_task":"r1","ref_project_task":"rp1","ref_project":"rpj","recur_weekday":4.2,
              "reminder_at":"2026-03-05T07:00:00.000Z","reminder_time":"09:30"})",
          {.id = "t1",
           .createdAt = created,
           .updatedAt = updated,
           .deletedAt = deleted,
           .listId = "l1",
           .title = "Call Ana",
           .type = "voice",
           .transcript = "call ana",
           .done = true,
           .doneAt = QDateTime(QDate(2026, 3, 2), QTime(8, 30, 15, 250), Qt::UTC),
           .scheduledDate = day(2026, 3, 5),
           .isRecurring = true,
           .recurrence = "weekly",
           .originTaskId = "o1",
           .projectId = "p1",
           .mediaId = "m1",
           .position = 42,
           .color = "#e0447c",
           .tagIds = R"(["a","b"])",
           .priority = 3,
           .focused = true,
           .source = "calendar",
           .assignee = "Ana",
           .assignees = R"(["Ana"])",
           .description = "ring",
           .carriedSince = day(2026, 2, 27),
           .refTaskId = "r1",
           .refProjectTaskId = "rp1",
           .refProjectId = "rpj",
           .recurWeekday = 4,
           .reminderAt = QDateTime(QDate(2026, 3, 5), QTime(7, 0), Qt::UTC),
           .reminderTime = "09:30"},
          R"({"list":"l1","title":"Call Ana","type":"voice","transcript":"call ana","done":true,)"
          R"("done_at":"2026-03-02T08:30:15.250Z","scheduled_date":"2026-03-05",)"
          R"("carried_since":"2026-02-27","is_recurring":true,"recurrence":"weekly","recur_weekday":4,)"
          R"("reminder_at":"2026-03-05T07:00:00.000Z","reminder_time":"09:30","position":42,)"
          R"("color":"#e0447c","priority":3,"source":"calendar","assignee":"Ana","assignees":"[\"Ana\"]",)"
          R"("description":"ring","focused":true,"tags":["a","b"],"media":"m1","ref_task":"r1",)"
          R"("ref_project_task":"rp1"})"},
         {R"({"id":"t2","list":"l1","title":"Buy milk"})",
          {.id = "t2",
           .createdAt = created,
           .updatedAt = updated,
           .listId = "l1",
           .title = "Buy milk",
           .color = "#3563e9",
           .focused = false},
          R"({"list":"l1","title":"Buy milk","type":"text","transcript":"","done":false,"done_at":null,)"
          R"("scheduled_date":null,"carried_since":null,"is_recurring":false,"recurrence":"none",)"
          R"("recur_weekday":null,"reminder_at":null,"reminder_time":"","position":0,"color":"#3563e9",)"
          R"("priority":0,"source":"","assignee":"","assignees":"","description":"","focused":false,"tags":[],)"
          R"("media":null,"ref_task":null,"ref_project_task":null})"}},
        {"position"});
}

TEST(FieldRoundTrip, ProjectTasksAndUpdates)
{
    // assignee_ids comes in as an array of numbers and is kept as the text "[7,9]", but goes out
    // as that text inside a string, not as an array. The assignees' names are read and not sent.
    // Priority has to be whole here, whereas a plain task's priority is cut, so the two readers
    // can't be swapped.
    expectTrips<db::ProjectTask>(
        sync::readRecord<db::ProjectTask>, repo::projectTaskData,
        {{R"({"id":"pt1","project":"p1","title":"Ship","done_date":"2026-03-02","position":5,
              "status":"review","priority":2,"description":"d","assignee_ids":[7,9],
              "assignees":["Ann","Bo"]})",
          {.id = "pt1",
           .createdAt = created,
           .updatedAt = updated,
           .deletedAt = deleted,
           .projectId = "p1",
           .title = "Ship",
           .doneDate = day(2026, 3, 2),
           .position = 5,
           .status = "review",
           .priority = 2,
           .description = "d",
           .assigneeIds = "[7,9]",
           .assignees = R"(["Ann","Bo"])"},
          R"({"project":"p1","title":"Ship","done_date":"2026-03-02","position":5,"status":"review",)"
          R"("priority":2,"description":"d","assignee_ids":"[7,9]"})"},
         {R"({"id":"pt2","project":"p1","title":"Plan"})",
          {.id = "pt2", .createdAt = created, .updatedAt = updated, .projectId = "p1", .title = "Plan"},
          R"({"project":"p1","title":"Plan","done_date":null,"position":0,"status":"","priority":0,)"
          R"("description":"","assignee_ids":""})"}},
        {"position", "priority"});
    // The record's body is "text" on the wire. The author's name is not sent back, and an update
    // without media sends null for it.
    expectTrips<db::ProjectUpdate>(
        sync::readRecord<db::ProjectUpdate>, payload<db::ProjectUpdate>,
        {{R"({"id":"u1","project":"p1","text":"Shipped","media":"m9","author_name":"Ana"})",
          {.id = "u1",
           .createdAt = created,
           .updatedAt = updated,
           .deletedAt = deleted,
           .projectId = "p1",
           .body = "Shipped",
           .mediaId = "m9",
           .authorName = "Ana"},
          R"({"project":"p1","text":"Shipped","media":"m9"})"},
         {R"({"id":"u2","project":"p1"})",
          {.id = "u2", .createdAt = created, .updatedAt = updated, .projectId = "p1"},
          R"({"project":"p1","text":"","media":null})"}});
}

TEST(FieldRoundTrip, Attachments)
{
    // When the row has both addresses, media_url takes the place of url in the record. The payload
    // of such an attachment names the media and leaves the url out; the second row, with no media,
    // sends its url instead. Absent parents are left out of the payload, where other entities
    // would send null. Size 2048.5 and position 3.5 are cut to 2048 and 3, and a missing kind is
    // read as "link".
    expectTrips<db::Attachment>(
        sync::readRecord<db::Attachment>, payload<db::Attachment>,
        {{R"({"id":"a1","task":"t1","note":"n1","kind":"image","media":"m1",
              "media_url":"https://files.test/m1.png","url":"https://example.org/a","title":"photo.png",
              "size":2048.5,"position":3.5})",
          {.id = "a1",
           .createdAt = created,
           .updatedAt = updated,
           .deletedAt = deleted,
           .taskId = "t1",
           .noteId = "n1",
           .kind = "image",
           .mediaId = "m1",
           .url = "https://files.test/m1.png",
           .title = "photo.png",
           .size = 2048,
           .position = 3},
          R"({"task":"t1","note":"n1","kind":"image","media":"m1","title":"photo.png","size":2048,)"
          R"("position":3})"},
         {R"({"id":"a2","url":"https://example.org/a"})",
          {.id = "a2",
           .createdAt = created,
           .updatedAt = updated,
           .kind = "link",
           .url = "https://example.org/a"},
          R"({"kind":"link","url":"https://example.org/a","title":"","size":0,"position":0})"}});
}

// Read by the pull only: the server keeps these rows, the application never sends them.
TEST(FieldRoundTrip, ArchiveEntriesAndMedia)
{
    // The empty braces make an empty std::function, so expectTrips skips the payload step and the
    // rows need no sent text. The second row shows that the optional texts and the project may be
    // absent.
    expectTrips<db::ArchiveEntry>(
        sync::readRecord<db::ArchiveEntry>, {},
        {{R"({"id":"e1","date":"2026-03-02","title":"Done","task_type":"voice","list_name":"Inbox",
              "project":"p1","source_task_id":"t1","space":"personal"})",
          {.id = "e1",
           .createdAt = created,
           .updatedAt = updated,
           .deletedAt = deleted,
           .date = day(2026, 3, 2),
           .title = "Done",
           .taskType = "voice",
           .listName = "Inbox",
           .projectId = "p1",
           .sourceTaskId = "t1",
           .space = "personal"}},
         {R"({"id":"e2","date":"2026-03-02","title":"Done"})",
          {.id = "e2",
           .createdAt = created,
           .updatedAt = updated,
           .date = day(2026, 3, 2),
           .title = "Done"}}});
    // The length in milliseconds must be whole, unlike a note's duration_s, which is cut. A row
    // with nothing but its id and times is accepted, and its kind is read as "audio".
    expectTrips<db::MediaItem>(
        sync::readRecord<db::MediaItem>, {},
        {{R"({"id":"m1","url":"https://files.test/m1.ogg","kind":"image","duration_ms":4200,
              "transcription_status":"done","transcript":"hello","name":"memo.ogg"})",
          {.id = "m1",
           .createdAt = created,
           .updatedAt = updated,
           .deletedAt = deleted,
           .url = "https://files.test/m1.ogg",
           .kind = "image",
           .durationMs = 4200,
           .transcriptionStatus = "done",
           .transcript = "hello",
           .name = "memo.ogg"}},
         {R"({"id":"m2"})", {.id = "m2", .createdAt = created, .updatedAt = updated, .kind = "audio"}}},
        {"duration_ms"});
}

} // namespace
