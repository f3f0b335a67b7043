/*
 * Checks the reading of pulled rows at two levels. Most tests hand a single JSON row to readRecord
 * through JsonFields and compare the record's defaults, fallbacks and converted values, and one
 * checks pulledSeq on whole answers. The last test applies whole answers to a temporary store,
 * since there a fault may either fail the answer or set a single row aside with its reason.
 */
#include "sync_test_data.h"
#include "temp_store.h"

#include "data/sync/pull_rows.h"
#include "data/sync/sync_pull.h"

#include <gtest/gtest.h>

using namespace tavrik;
using tavrik::sync::JsonFields;
using tavrik::sync::SyncFormatError;

namespace {

// Record is deduced from the reader passed in, so a call names the record type once, as in
// read(sync::readRecord<db::Note>, row). The JsonFields temporary lives until the reader returns,
// and the record comes back by value.
template <class Record>
Record read(Record (*reader)(const JsonFields&), const Json& row)
{
    return reader(JsonFields(row, "row", 0));
}

db::Task readTask(const Json& row)
{
    return read(sync::readRecord<db::Task>, row);
}

// Used for the malformed cases, which need a whole answer: the row takes the place of the named
// list's contents and so is reported as "#1".
Json answerWith(const char* list, Json row)
{
    Json answer = test::emptyPullAnswer(1);
    answer[list] = Json::array({std::move(row)});
    return answer;
}

} // namespace

TEST(PullRows, TaskDefaultsAndFlags)
{
    Json row = test::serverTask("t1", "l1", "Buy milk");
    // The number 1 is no boolean in JSON, so it leaves the flag unset, just as a missing key
    // would.
    row["done"] = 1;
    // Priority drops its fraction, 2.7 giving 2; "position" has a stricter rule and 2.5 is refused
    // there.
    row["priority"] = 2.7;
    // An empty time reads as no time at all and is not treated as a malformed date.
    row["reminder_time"] = "";
    const db::Task task = readTask(row);
    EXPECT_FALSE(task.done) << "only the literal true is a set flag";
    EXPECT_EQ(task.color, "#3563e9");
    EXPECT_EQ(task.tagIds, "[]");
    EXPECT_EQ(task.type, "text");
    EXPECT_EQ(task.recurrence, "none");
    EXPECT_EQ(task.priority, 2);
    EXPECT_EQ(task.focused, false);
    EXPECT_EQ(task.reminderTime, std::nullopt);
    EXPECT_EQ(task.deletedAt, std::nullopt);
    EXPECT_EQ(task.createdAt, QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC));

    row["done"] = true;
    row["tags"] = Json::array({"a", "b"});
    row["deleted_at"] = "2026-03-02T10:00:00Z";
    // Has no time of day, so it becomes midnight in the local zone of the machine running the
    // test; "deleted_at" above ends in Z and is a UTC moment.
    row["scheduled_date"] = "2026-03-05";
    const db::Task second = readTask(row);
    EXPECT_TRUE(second.done);
    EXPECT_EQ(second.tagIds, R"(["a","b"])");
    EXPECT_EQ(second.deletedAt, QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(second.scheduledDate, QDateTime(QDate(2026, 3, 5), QTime(0, 0)))
        << "a calendar date is local midnight";
}

TEST(PullRows, NoteAttendeesAndDefaults)
{
    Json row = test::syncedRow("n1");
    row["title"] = "Standup";
    // Writes into the captured row, and the value stays there for the next call. Null means "leave
    // the row alone", which gives the defaults only as long as no earlier call has set attendees.
    const auto attendeesOf = [&](Json value) {
        if (!value.is_null())
            row["attendees"] = std::move(value);
        return read(sync::readRecord<db::Note>, row);
    };
    const db::Note plain = attendeesOf(Json());
    EXPECT_EQ(plain.attendees, "[]");
    EXPECT_EQ(plain.color, "#7c5cf0");
    EXPECT_EQ(plain.kind, "note");
    EXPECT_EQ(plain.space, "work");
    EXPECT_EQ(attendeesOf(Json::array({"Ann", "Bo"})).attendees, R"(["Ann","Bo"])");
    EXPECT_EQ(attendeesOf("").attendees, "[]");
    EXPECT_EQ(attendeesOf(R"(["Cy"])").attendees, R"(["Cy"])");
}

TEST(PullRows, OwnerTaskAndAttachmentUrlFallbacks)
{
    Json item = test::syncedRow("s1");
    item["title"] = "step";
    item["project_task"] = "pt1";
    Json comment = test::syncedRow("c1");
    comment["task"] = "t1";
    // Present together with "task" to show which one wins: the comment belongs to "t1", while the
    // subtask, having no "task", belongs to "pt1".
    comment["project_task"] = "pt1";
    Json attachment = test::syncedRow("a1");
    attachment["url"] = "https://example.org/page";
    attachment["media_url"] = "https://example.org/media.png";
    EXPECT_EQ(read(sync::readRecord<db::SubTask>, item).taskId, "pt1");
    EXPECT_EQ(read(sync::readRecord<db::TaskComment>, comment).taskId, "t1");
    EXPECT_EQ(read(sync::readRecord<db::TaskComment>, comment).body, "");
    EXPECT_EQ(read(sync::readRecord<db::Attachment>, attachment).url, "https://example.org/media.png");
    EXPECT_EQ(read(sync::readRecord<db::Attachment>, attachment).kind, "link");
}

TEST(PullRows, ProjectTaskJsonTextsAndUpdateAuthor)
{
    Json task = test::serverProjectTask("pt1", "p1", "Ship");
    task["assignee_ids"] = Json::array({7, 9});
    // Already JSON in a text, so it must come out the same and not wrapped in another pair of
    // quotes.
    task["assignees"] = R"(["Ann","Bo"])";
    task["done_date"] = nullptr;
    Json update = test::syncedRow("u1");
    update["project"] = "p1";
    // Empty and absent differ by field: the empty author reads as none, the absent body as an
    // empty text.
    update["author_name"] = "";
    const db::ProjectTask readBack = read(sync::readRecord<db::ProjectTask>, task);
    EXPECT_EQ(readBack.assigneeIds, "[7,9]");
    EXPECT_EQ(readBack.assignees, R"(["Ann","Bo"])");
    EXPECT_EQ(readBack.doneDate, std::nullopt);
    EXPECT_EQ(read(sync::readRecord<db::ProjectUpdate>, update).authorName, std::nullopt);
    EXPECT_EQ(read(sync::readRecord<db::ProjectUpdate>, update).body, "");
}

TEST(PullRows, SeqMustBeASequenceNumber)
{
    EXPECT_EQ(sync::pulledSeq(test::emptyPullAnswer(42)), 42);
    // Zero is a valid sequence number; the negative one below is not.
    EXPECT_EQ(sync::pulledSeq(test::emptyPullAnswer(0)), 0);
    Json answer = test::emptyPullAnswer(0);
    answer.erase("seq");
    EXPECT_THROW(sync::pulledSeq(answer), SyncFormatError);
    // The last value is 18446744073709551615, above the largest signed 64-bit number,
    // 9223372036854775807. Converted without a range check it would turn into -1. The others are a
    // text, null, a negative number and a fraction.
    for (const Json& seq : {Json("17"), Json(nullptr), Json(-1), Json(2.5), Json(~0ULL)}) {
        answer["seq"] = seq;
        EXPECT_THROW(sync::pulledSeq(answer), SyncFormatError) << seq.dump();
    }
}

TEST(PullRows, TextsAreKeptUpToTheirLimit)
{
    // Exactly at the limit, which is therefore still allowed; the test below goes one byte
    // further. The letter takes one byte in UTF-8 and one unit in a QString, so the two sizes can
    // be compared directly.
    const std::string longest(JsonFields::maxTextBytes, 'a');
    Json note = test::syncedRow("n1");
    note["title"] = longest;
    note["body"] = longest;
    const db::Note readBack = read(sync::readRecord<db::Note>, note);
    EXPECT_EQ(readBack.title.size(), qsizetype(longest.size()));
    EXPECT_EQ(readBack.body.size(), qsizetype(longest.size()));
}

TEST(PullRows, MalformedAnswersAndRowsNameWhatIsWrong)
{
    test::TempStore store;
    // What made the answer fail, or else why its first row was set aside.
    const auto failureOf = [&](const Json& answer) {
        // The exception is caught inside the callback, so both kinds of failure leave the store
        // call as a plain text. An empty text means that nothing was wrong, and it matches none of
        // the expected fragments.
        return store.sync([answer](sql::Connection& c) {
            try {
                const sync::PullOutcome outcome = test::applyPulled(c, answer, 1);
                return outcome.setAside.empty() ? QString() : outcome.setAside.front().reason;
            } catch (const SyncFormatError& error) {
                return QString::fromUtf8(error.what());
            }
        });
    };
    Json noStart = test::serverProject("p1", "Launch");
    noStart.erase("start_date");
    Json badPosition = test::serverTask("t1", "l1", "x");
    badPosition["position"] = 2.5;
    Json badTags = test::serverTask("t1", "l1", "x");
    badTags["tags"] = "a,b";
    Json badDate = test::serverTask("t1", "l1", "x");
    badDate["done_at"] = "yesterday";
    Json numericTitle = test::serverTask("t1", "l1", "x");
    numericTitle["title"] = 5;
    Json orphanItem = test::syncedRow("s1");
    orphanItem["title"] = "step";
    Json noTaskList = test::emptyPullAnswer(1);
    noTaskList.erase("tasklist");
    Json projectsNotList = test::emptyPullAnswer(1);
    projectsNotList["project"] = Json::object();
    // One byte more than the longest text that is kept.
    const std::string pastTheLimit(JsonFields::maxTextBytes + 1, 'a');
    Json longBody = test::syncedRow("n1");
    longBody["title"] = "Notes";
    longBody["body"] = pastTheLimit;
    Json longTitle = test::serverTask("t1", "l1", "x");
    longTitle["title"] = pastTheLimit;
    Json longAttendees = test::syncedRow("n1");
    longAttendees["title"] = "Meeting";
    // The limit holds for the list as well: its single name is too long already, and the brackets
    // and quotes make the JSON text four characters longer still.
    longAttendees["attendees"] = Json::array({pastTheLimit});
    Json textSeq = test::emptyPullAnswer(1);
    textSeq["seq"] = "1";

    // Every case has one fault, so looking at the first row set aside is enough to find its
    // reason.
    const struct {
        Json answer;
        const char* expected;
    } cases[] = {
        {answerWith("project", noStart), R"(project #1, "start_date")"},
        {answerWith("task", badPosition), R"(task #1, "position" must be a whole number)"},
        {answerWith("task", badTags), R"("tags" must be a list)"},
        {answerWith("task", badDate), R"("done_at" is not an ISO-8601)"},
        {answerWith("task", numericTitle), R"("title" must be text)"},
        {answerWith("subtask", orphanItem), R"(subtask #1, "project_task" must be text)"},
        {answerWith("task", "not a row"), "task #1 is not an object"},
        {answerWith("deleted", Json{{"entity", "task"}}), R"(deleted #1, "id" must be text)"},
        {noTaskList, R"("tasklist" is missing)"},
        {projectsNotList, R"("project" is not a list)"},
        {Json::array(), "not a JSON object"},
        {answerWith("note", longBody), R"(note #1, "body" is longer than 5 MB)"},
        {answerWith("task", longTitle), R"(task #1, "title" is longer than 5 MB)"},
        {answerWith("note", longAttendees), R"(note #1, "attendees" is longer than 5 MB)"},
        {textSeq, R"("seq" must be a whole number)"},
    };
    for (const auto& c : cases) {
        const QString failure = failureOf(c.answer);
        EXPECT_TRUE(failure.contains(QString::fromUtf8(c.expected)))
            << c.expected << " / got: " << failure.toStdString();
    }
}
