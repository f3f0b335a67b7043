/*
 * Checks how readPullAnswer turns the JSON of one pull into typed records: the values given to
 * absent keys, the fallbacks between keys, and the text of the error for an answer it refuses. The
 * tests start from an empty but well-formed answer and put the rows under test into its lists.
 * Good answers are read straight into records, while the malformed ones go through failureOf,
 * which turns the thrown SyncFormatError into text to compare.
 */
#include "sync_test_data.h"

#include "data/sync/pull_answer.h"
#include "data/sync/sync_types.h"

#include <gtest/gtest.h>

using namespace tavrik;
using tavrik::sync::readPullAnswer;
using tavrik::sync::SyncFormatError;

namespace {

// The list already in the answer is replaced by one holding just this row, so the row has index 0
// and errors name it as "#1", such as "task #1".
Json answerWith(const char* list, Json row)
{
    Json answer = test::emptyPullAnswer(1);
    answer[list] = Json::array({std::move(row)});
    return answer;
}

db::Task readTask(Json row)
{
    // A reader that dropped the row makes at(0) throw, which fails the test instead of reading
    // past the end.
    return readPullAnswer(answerWith("task", std::move(row))).tasks.at(0);
}

// Returns the error's text, or an empty string when the answer is accepted. No expected fragment
// is found in an empty string, so a wrongly accepted answer fails its case too.
QString failureOf(const Json& answer)
{
    try {
        readPullAnswer(answer);
    } catch (const SyncFormatError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

TEST(PullAnswer, TaskDefaultsAndFlags)
{
    Json row = test::serverTask("t1", "l1", "Buy milk");
    row["done"] = 1;
    // A fraction is cut to 2 here, whereas a fractional "position" is refused in the malformed
    // cases below.
    row["priority"] = 2.7;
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

    // The row is changed further, not built anew, so it keeps the priority and the empty reminder
    // from above.
    row["done"] = true;
    row["tags"] = Json::array({"a", "b"});
    row["deleted_at"] = "2026-03-02T10:00:00Z";
    row["scheduled_date"] = "2026-03-05";
    const db::Task second = readTask(row);
    EXPECT_TRUE(second.done);
    EXPECT_EQ(second.tagIds, R"(["a","b"])");
    EXPECT_EQ(second.deletedAt, QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
    // The expected value has no time zone given and is therefore local time, unlike the UTC
    // moments above that come from texts with a time.
    EXPECT_EQ(second.scheduledDate, QDateTime(QDate(2026, 3, 5), QTime(0, 0)))
        << "a calendar date is local midnight";
}

TEST(PullAnswer, NoteAttendeesAndDefaults)
{
    Json row = test::syncedRow("n1");
    row["title"] = "Standup";
    // A non-null value stays in the captured row for later calls; null leaves the row as it is.
    // The call that expects the defaults must therefore come before the others.
    const auto attendeesOf = [&](Json value) {
        if (!value.is_null())
            row["attendees"] = std::move(value);
        return readPullAnswer(answerWith("note", row)).notes.at(0);
    };
    const db::Note plain = attendeesOf(Json());
    EXPECT_EQ(plain.attendees, "[]");
    EXPECT_EQ(plain.color, "#7c5cf0");
    EXPECT_EQ(plain.kind, "note");
    EXPECT_EQ(plain.space, "work");
    EXPECT_EQ(attendeesOf(Json::array({"Ann", "Bo"})).attendees, R"(["Ann","Bo"])");
    // An empty text counts as no attendees, while a text that already holds a JSON list, as in the
    // next check, passes through unchanged.
    EXPECT_EQ(attendeesOf("").attendees, "[]");
    EXPECT_EQ(attendeesOf(R"(["Cy"])").attendees, R"(["Cy"])");
}

TEST(PullAnswer, OwnerTaskAndAttachmentUrlFallbacks)
{
    Json item = test::syncedRow("s1");
    item["title"] = "step";
    item["project_task"] = "pt1";
    Json comment = test::syncedRow("c1");
    comment["task"] = "t1";
    // With both owners given, "task" wins and the result is "t1"; the subtask above has just
    // "project_task" and falls back to "pt1".
    comment["project_task"] = "pt1";
    Json attachment = test::syncedRow("a1");
    attachment["url"] = "https://example.org/page";
    // Wins over "url" when both are present.
    attachment["media_url"] = "https://example.org/media.png";
    Json answer = test::emptyPullAnswer(1);
    answer["subtask"] = Json::array({item});
    answer["taskcomment"] = Json::array({comment});
    answer["attachment"] = Json::array({attachment});
    const auto pulled = readPullAnswer(answer);
    EXPECT_EQ(pulled.subTasks.at(0).taskId, "pt1");
    EXPECT_EQ(pulled.taskComments.at(0).taskId, "t1");
    EXPECT_EQ(pulled.taskComments.at(0).body, "");
    EXPECT_EQ(pulled.attachments.at(0).url, "https://example.org/media.png");
    EXPECT_EQ(pulled.attachments.at(0).kind, "link");
}

TEST(PullAnswer, ProjectTaskJsonTextsAndUpdateAuthor)
{
    Json task = test::serverProjectTask("pt1", "p1", "Ship");
    // A list is written out as compact JSON text, "[7,9]", and a text that is already JSON is kept
    // without being quoted a second time.
    task["assignee_ids"] = Json::array({7, 9});
    task["assignees"] = R"(["Ann","Bo"])";
    task["done_date"] = nullptr;
    Json update = test::syncedRow("u1");
    update["project"] = "p1";
    // An empty author becomes no author, but the body, absent from this row, becomes an empty
    // text.
    update["author_name"] = "";
    Json answer = test::emptyPullAnswer(1);
    answer["projecttask"] = Json::array({task});
    answer["projectupdate"] = Json::array({update});
    const auto pulled = readPullAnswer(answer);
    EXPECT_EQ(pulled.projectTasks.at(0).assigneeIds, "[7,9]");
    EXPECT_EQ(pulled.projectTasks.at(0).assignees, R"(["Ann","Bo"])");
    EXPECT_EQ(pulled.projectTasks.at(0).doneDate, std::nullopt);
    EXPECT_EQ(pulled.projectUpdates.at(0).authorName, std::nullopt);
    EXPECT_EQ(pulled.projectUpdates.at(0).body, "");
}

TEST(PullAnswer, SeqIsStoredAsText)
{
    EXPECT_EQ(readPullAnswer(test::emptyPullAnswer(42)).seq, "42");
    Json answer = test::emptyPullAnswer(0);
    // Without the key the stored text is "null"; the text "17" further down is stored without its
    // JSON quotes.
    answer.erase("seq");
    EXPECT_EQ(readPullAnswer(answer).seq, "null");
    answer["seq"] = "17";
    EXPECT_EQ(readPullAnswer(answer).seq, "17");
}

TEST(PullAnswer, MalformedAnswersNameWhatIsWrong)
{
    // Each value below spoils one thing in an otherwise valid row or answer, so the error can only
    // come from that one thing.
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
    // Names neither kind of owner. The error speaks of "project_task", the key that is tried after
    // "task".
    Json orphanItem = test::syncedRow("s1");
    orphanItem["title"] = "step";
    Json noTaskList = test::emptyPullAnswer(1);
    noTaskList.erase("tasklist");
    Json projectsNotList = test::emptyPullAnswer(1);
    projectsNotList["project"] = Json::object();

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
    };
    // Looks for a fragment, so the wording around the list name, the row number and the key may
    // change without breaking a case.
    for (const auto& c : cases)
        EXPECT_TRUE(failureOf(c.answer).contains(QString::fromUtf8(c.expected)))
            << c.expected << " / got: " << failureOf(c.answer).toStdString();
}
