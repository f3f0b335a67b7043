/*
 * Checks how queued local changes become one push request and how the server's answer to it is
 * read. The queue tests write rows into a temporary store, read them back as one batch and delete
 * what that batch covered, so the row numbers and the batch's lastSeq link the steps. The answer
 * tests need no store: they feed parsed JSON or times straight to the functions that check the
 * shape, collect the conflicts and format timestamps.
 */
#include "sync_test_data.h"
#include "temp_store.h"

#include "data/sync/sync_push.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tavrik;
using sync::SyncConflict;

namespace {

class SyncPush : public testing::Test {
protected:
    void queue(std::initializer_list<db::PendingMutationsCompanion> rows)
    {
        // An initializer_list does not own its elements, so the lambda captures a vector copy and
        // depends on nothing in the caller's frame.
        std::vector<db::PendingMutationsCompanion> copy(rows);
        store.sync([copy](sql::Connection& c) {
            for (const auto& row : copy)
                test::enqueue(c, row);
        });
    }
    sync::PushBatch read() { return store.sync(sync::readPushBatch); }
    static Json sent(const sync::PushBatch& batch)
    {
        return Json::parse(batch.body.toStdString()).at("mutations");
    }
    std::vector<qint64> queuedSeqs()
    {
        return store.sync([](sql::Connection& c) {
            std::vector<qint64> seqs;
            // SQL promises no row order without this clause, and the tests compare the list
            // element by element.
            for (const auto& row : sql::select<db::PendingMutationsTable>(c, QStringLiteral("ORDER BY seq")))
                seqs.push_back(row.seq);
            return seqs;
        });
    }

    test::TempStore store;
};

} // namespace

TEST_F(SyncPush, AnEmptyQueueGivesAnEmptyBatch)
{
    EXPECT_TRUE(read().isEmpty());
}

TEST_F(SyncPush, MergesByEntityAndIdKeepingTheFirstPlaceAndTheLastChange)
{
    // The rows get seq 1 to 6. Task A is at 1 and 3, so it is sent once, in the first place but
    // with the title and time of row 3, which is 61 seconds later. Note N at 4 and 5 ends as a
    // delete. Tasklist A shares only its id with task A and stays a change of its own.
    queue({test::mutation("task", "A", "upsert", R"({"title":"old"})", 1'772'000'000),
           test::mutation("tasklist", "L", "upsert", R"({"name":"Inbox"})"),
           test::mutation("task", "A", "upsert", R"({"title":"new"})", 1'772'000'061),
           test::mutation("note", "N", "upsert", R"({"title":"x"})"),
           test::mutation("note", "N", "delete", "{}"),
           test::mutation("tasklist", "A", "upsert", R"({"name":"Same id"})")});
    const sync::PushBatch batch = read();
    const Json expected = Json::parse(R"([
        {"entity":"task","id":"A","op":"upsert","data":{"title":"new"},"updated_at":"2026-02-25T06:14:21.000Z"},
        {"entity":"tasklist","id":"L","op":"upsert","data":{"name":"Inbox"},"updated_at":"2026-02-25T06:13:20.000Z"},
        {"entity":"note","id":"N","op":"delete","data":{},"updated_at":"2026-02-25T06:13:20.000Z"},
        {"entity":"tasklist","id":"A","op":"upsert","data":{"name":"Same id"},"updated_at":"2026-02-25T06:13:20.000Z"}
    ])");
    EXPECT_EQ(sent(batch), expected);
    // This is the seq of the last row read, not the number of changes sent, which is four after
    // merging.
    EXPECT_EQ(batch.lastSeq, 6);
}

TEST_F(SyncPush, TextsNeedingEscapesTravelUnchanged)
{
    const std::string awkward =
        "quote \" backslash \\ tab \t line \n bell \x07 Arabic \u0645\u0631\u062d\u0628\u0627";
    const QString id = QString::fromStdString(awkward);
    const Json data = {{"title", awkward}, {"nested", {{"list", {1, "two", nullptr}}}}};
    // The id is stored as plain text and needs escaping when the body is built, while the data is
    // JSON text already. Parsing the body must give back both, so neither may be escaped twice or
    // left raw.
    queue({test::mutation("task", id, "upsert", QString::fromStdString(data.dump()))});
    const Json change = sent(read()).at(0);
    EXPECT_EQ(change["id"], awkward);
    EXPECT_EQ(change["data"], data);
}

TEST_F(SyncPush, DeletesUpToTheLastReadRowOnly)
{
    queue({test::mutation("task", "A", "upsert", "{}"), test::mutation("task", "B", "upsert", "{}")});
    const sync::PushBatch batch = read();
    // This row gets seq 3, after a batch that ended at 2, and it concerns the same task A.
    // Deleting by entity and id would lose it; deleting up to lastSeq keeps it.
    queue({test::mutation("task", "A", "upsert", R"({"title":"while sending"})")});
    store.sync([batch](sql::Connection& c) { sync::deletePushed(c, batch); });
    EXPECT_EQ(queuedSeqs(), std::vector<qint64>{3});
}

TEST_F(SyncPush, UnreadablePayloadsAreNeitherSentNorDeleted)
{
    // Row 2 does not parse and row 3 is an array instead of an object, so only rows 1 and 4 are
    // sent. Both unreadable rows lie between the sent ones, so the delete cannot rely on the seq
    // range alone.
    queue({test::mutation("task", "A", "upsert", "{}"), test::mutation("task", "B", "upsert", "{not json"),
           test::mutation("task", "C", "upsert", "[1]"), test::mutation("task", "D", "upsert", "{}")});
    const sync::PushBatch batch = read();
    ASSERT_EQ(sent(batch).size(), 2u);
    EXPECT_EQ(batch.count, 2u);
    EXPECT_EQ(sent(batch)[1]["id"], "D");
    store.sync([batch](sql::Connection& c) { sync::deletePushed(c, batch); });
    EXPECT_EQ(queuedSeqs(), (std::vector<qint64>{2, 3}));
}

TEST(SyncPushAnswer, OnlyAnObjectWithAResultsListIsAccepted)
{
    // The texts are all valid JSON, so the exception comes from the check of the shape: results
    // that are not a list, no results, or a top level that is not an object.
    for (const char* text : {R"({"results":"ok"})", R"({"ok":true})", R"([])", R"("<html>")", "null"})
        EXPECT_THROW(sync::checkPushAnswer(Json::parse(text)), sync::SyncFormatError) << text;
    EXPECT_NO_THROW(sync::checkPushAnswer(Json::parse(R"({"results":[]})")));
}

TEST(SyncPushAnswer, RejectedAndConflictResultsBecomeConflictsInOrder)
{
    // Six results give four conflicts, as the ok and applied entries are passed over, the latter
    // despite its numeric entity. A rejection takes its text from error. A conflict takes it from
    // the server's row, the name for a tasklist and the title for a task even beside a name, and
    // it stays empty without such a row.
    const Json answer = Json::parse(R"({"results":[
        {"status":"ok","entity":"task","id":"1"},
        {"status":"rejected","entity":"task","id":"2","error":"list is read-only"},
        {"status":"conflict","entity":"note","id":"3"},
        {"status":"conflict","entity":"tasklist","id":"4","server":{"name":"Groceries","text":"t"}},
        {"status":"conflict","entity":"task","id":"5","server":{"title":"Pay rent","name":"n"}},
        {"status":"applied","entity":5}
    ]})");
    const std::vector<SyncConflict> expected{
        {"list is read-only", true}, {"", false}, {"Groceries", false}, {"Pay rent", false}};
    EXPECT_EQ(sync::conflictsOf(answer), expected);
}

TEST(SyncPushAnswer, AConflictWithoutTextIdsOrLabelIsMalformed)
{
    // In turn: a numeric id, no entity, a label that is not text, and a result that is not an
    // object. One such entry makes the call throw instead of being skipped.
    for (const char* text :
         {R"({"results":[{"status":"rejected","entity":"task","id":3,"error":"x"}]})",
          R"({"results":[{"status":"conflict","id":"3"}]})",
          R"({"results":[{"status":"conflict","entity":"task","id":"3","server":{"title":4}}]})",
          R"({"results":[7]})"})
        EXPECT_THROW(sync::conflictsOf(Json::parse(text)), sync::SyncFormatError) << text;
}

TEST(SyncPushAnswer, TimestampsAreUtcWithMilliseconds)
{
    // The cases cover padding (40 ms is written .040), a zone one hour ahead (01:00 becomes 00:00
    // UTC), a leap day and a time before 1970. The last is -1500 ms, where a division that
    // truncates towards zero would give second 59 instead of 58.
    const struct {
        QDateTime time;
        const char* expected;
    } cases[] = {
        {QDateTime(QDate(2026, 3, 2), QTime(9, 5, 7, 40), Qt::UTC), "2026-03-02T09:05:07.040Z"},
        {QDateTime(QDate(2026, 3, 2), QTime(1, 0), QTimeZone(3600)), "2026-03-02T00:00:00.000Z"},
        {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC), "2024-02-29T23:59:59.999Z"},
        {QDateTime(QDate(1969, 12, 31), QTime(23, 59, 58, 500), Qt::UTC), "1969-12-31T23:59:58.500Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sync::utcTimestamp(c.time.toMSecsSinceEpoch()), c.expected);
}
