/*
 * Checks how a pulled answer becomes rows in the store. Many tests build an answer as JSON, write
 * it with apply() and read the tables and the stored sequence number back; others hold the answer
 * at a fake server while the store changes underneath. The rules they pin down are that rows and
 * sequence number are written together or not at all, that a bad row is set aside without stopping
 * the others, that deletions win over rows, and that an answer asked for under an earlier state of
 * the store is dropped.
 */
#include "fake_sync_endpoint.h"
#include "row_count.h"
#include "sync_test_data.h"
#include "temp_store.h"

#include "data/sync/kept_changes.h"
#include "data/sync/sync_pull.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

// Each helper runs its own job on the store, so a test reads back what an earlier apply() left
// there and not something held in memory.
class SyncPull : public testing::Test {
protected:
    // The default for since is not zero because zero stands for a first pull, which reports
    // nothing as newly shared or assigned.
    sync::PullOutcome apply(const Json& answer, qint64 since = 5)
    {
        return store.sync(
            [answer, since](sql::Connection& c) { return test::applyPulled(c, answer, since); });
    }
    std::optional<QString> value(const QString& key)
    {
        return store.sync([key](sql::Connection& c) { return db::AppDatabase::getValue(c, key); });
    }
    qint64 count(const QString& table)
    {
        return store.sync([table](sql::Connection& c) { return test::rowCount(c, table); });
    }
    // The table type picks both the table and the record returned. A row that is only marked as
    // deleted is still found; std::nullopt means that there is no such row at all.
    template <class Table>
    std::optional<typename Table::Record> row(const QString& id)
    {
        return store.sync([id](sql::Connection& c) { return sql::selectById<Table>(c, id); });
    }

    test::TempStore store;
};

Json sharedProject(const char* id, const char* role)
{
    // The title "Launch" and the owner "Dana" come back in the SharedItem that a test expects for
    // a newly shared project.
    Json row = test::serverProject(id, "Launch");
    row["shared_role"] = role;
    row["owner_name"] = "Dana";
    return row;
}

Json assignedTo(Json row, Json ids)
{
    // Takes the ids as any JSON value, so a test can also pass a text or a mixed list where
    // numbers are usual.
    row["assignee_ids"] = std::move(ids);
    return row;
}

// Starts a pull whose answer, one task, the server holds until the test releases it.
QFuture<sync::PullOutcome> startHeldPull(db::AppDatabase& store, test::FakeSyncEndpoint& server,
                                         QObject& context)
{
    // Set before the pull starts, or the answer could be written before the test has changed the
    // store.
    server.holdRequests = true;
    server.answerPull = [](qint64 since) {
        // The sequence number follows the one asked from: a pull since 7 is answered with 8, one
        // since 0 with 1.
        Json answer = test::emptyPullAnswer(since + 1);
        answer["task"] = Json::array({test::serverTask("t1", "l1", "Asked for before the change")});
        return answer;
    };
    QFuture<sync::PullOutcome> pulling = sync::pullChanges(store, server, &context);
    // Waits until the request has reached the server, so whatever the caller does next falls
    // between the question and its answer. It is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(test::waitUntil([&] { return server.held.size() == 1; }));
    return pulling;
}

qint64 taskCount(test::TempStore& store)
{
    return store.sync([](sql::Connection& c) { return test::rowCount(c, QStringLiteral("tasks")); });
}

} // namespace

TEST_F(SyncPull, SeqAbsentMeansZeroAndAnEmptyAnswerStoresOnlyTheNewSeq)
{
    EXPECT_EQ(store.sync(sync::readSyncSeq), 0);
    // A stored text that is not a number counts as zero, just like a missing one, so the next pull
    // asks for everything instead of failing.
    store->setValue(QStringLiteral("sync_seq"), QStringLiteral("abc")).waitForFinished();
    EXPECT_EQ(store.sync(sync::readSyncSeq), 0);

    apply(test::emptyPullAnswer(42));
    EXPECT_EQ(value(QStringLiteral("sync_seq")), "42");
    EXPECT_EQ(store.sync(sync::readSyncSeq), 42);
    EXPECT_EQ(count(QStringLiteral("tasks")) + count(QStringLiteral("task_lists")), 0);
}

TEST_F(SyncPull, RowsAreReplacedWholeAndDeletedRowsStayHidden)
{
    Json answer = test::emptyPullAnswer(3);
    Json task = test::serverTask("t1", "l1", "First");
    task["description"] = "old";
    answer["task"] = Json::array({task});
    apply(answer);

    Json second = test::emptyPullAnswer(4);
    Json changed = test::serverTask("t1", "l1", "Renamed");
    // This marks the row as deleted but still sends it as a row, so it is stored with its mark.
    // Only an entry in the "deleted" list removes a row from the table.
    changed["deleted_at"] = "2026-03-02T10:00:00Z";
    second["task"] = Json::array({changed});
    apply(second);

    const auto stored = row<db::TasksTable>(QStringLiteral("t1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title, "Renamed");
    // The second answer has no description, and the old one must not shine through.
    EXPECT_EQ(stored->description, std::nullopt) << "insert-or-replace keeps nothing of the old row";
    EXPECT_TRUE(stored->deletedAt);
}

// A change made while the pull was on its way is sent by the next push, where the server keeps the newer
// of the two: the pull keeps it too, rather than showing the older row until then.
TEST_F(SyncPull, ARowChangedHereSinceThePushKeepsTheNewerOfItAndThePulledOne)
{
    // The queued changes are dated against this time, a minute later, a minute earlier or in the
    // same second, to try each side of the comparison and the tie.
    const qint64 pulledAt =
        QDateTime::fromString(QStringLiteral("2026-03-01T09:00:00Z"), Qt::ISODate).toSecsSinceEpoch();
    const auto answerTitled = [](const char* title, qint64 seq) {
        Json answer = test::emptyPullAnswer(seq);
        for (const char* id : {"newer", "older", "same-second", "other-entity", "never-sent"})
            answer["task"].push_back(test::serverTask(id, "l1", title));
        return answer;
    };
    // Stores "Mine" for all five ids first, so the title found after the second answer tells which
    // side won.
    apply(answerTitled("Mine", 3));
    store.sync([pulledAt](sql::Connection& c) {
        test::enqueue(c, test::mutation("task", "newer", "upsert", "{}", pulledAt + 60));
        test::enqueue(c, test::mutation("task", "older", "upsert", "{}", pulledAt - 60));
        test::enqueue(c, test::mutation("task", "same-second", "upsert", "{}", pulledAt));
        // Has the id of a stored task but belongs to a note. A change protects a row only if both
        // entity and id match, so this task is replaced.
        test::enqueue(c, test::mutation("note", "other-entity", "upsert", "{}", pulledAt + 60));
        // A payload the push cannot read stays queued and is never sent.
        test::enqueue(c, test::mutation("task", "never-sent", "upsert", "{broken", pulledAt + 60));
    });

    apply(answerTitled("Theirs", 4));
    // A tie goes to the local row: "same-second" stays "Mine". "never-sent" would be newer by a
    // minute, but keeping it would hide the server's row for good, as no push will ever settle it.
    const std::vector<std::pair<const char*, const char*>> expected{{"newer", "Mine"},
                                                                    {"older", "Theirs"},
                                                                    {"same-second", "Mine"},
                                                                    {"other-entity", "Theirs"},
                                                                    {"never-sent", "Theirs"}};
    for (const auto& [id, title] : expected)
        EXPECT_EQ(row<db::TasksTable>(QString::fromLatin1(id))->title, QString::fromLatin1(title)) << id;
    // The number moves on although two of the rows were kept back.
    EXPECT_EQ(value(QStringLiteral("sync_seq")), "4");
}

TEST_F(SyncPull, DeletionsRemoveRowsAndAProjectTakesItsTasksAlong)
{
    Json answer = test::emptyPullAnswer(1);
    answer["project"] = Json::array({test::serverProject("p1", "Launch")});
    Json inProject = test::serverTask("t1", "l1", "In project");
    // Ties this plain task to p1, while t2 stays outside it and shows that the deletion does not
    // reach further.
    inProject["project"] = "p1";
    answer["task"] = Json::array({inProject, test::serverTask("t2", "l1", "Other")});
    answer["tasklist"] = Json::array({test::serverTaskList("l1", "Inbox")});
    answer["projecttask"] = Json::array({test::serverProjectTask("pt1", "p1", "Ship")});
    apply(answer);

    Json deletions = test::emptyPullAnswer(2);
    // Besides the real deletion there is an entity the store does not know, with the id of a
    // stored task, and a tag that was never stored. Neither may raise an error or touch t2.
    deletions["deleted"] =
        Json::array({Json{{"entity", "project"}, {"id", "p1"}}, Json{{"entity", "gadget"}, {"id", "t2"}},
                     Json{{"entity", "tag"}, {"id", "never-stored"}}});
    apply(deletions);

    EXPECT_FALSE(row<db::ProjectsTable>(QStringLiteral("p1")));
    EXPECT_FALSE(row<db::TasksTable>(QStringLiteral("t1")));
    EXPECT_TRUE(row<db::TasksTable>(QStringLiteral("t2"))) << "an unknown entity is skipped";
    // The project's deletion removes the plain task in it but leaves the project task row in its
    // own table.
    EXPECT_TRUE(row<db::ProjectTasksTable>(QStringLiteral("pt1")));
    EXPECT_TRUE(row<db::TaskListsTable>(QStringLiteral("l1")));
    EXPECT_EQ(value(QStringLiteral("sync_seq")), "2");
}

TEST_F(SyncPull, MalformedRowsAreSetAsideAndTheRestAppliesWithTheNewSeq)
{
    // Stores a good version of t-kept, so that a bad update of it can be seen to leave the old row
    // alone.
    Json first = test::emptyPullAnswer(9);
    first["task"] = Json::array({test::serverTask("t-kept", "l1", "Before")});
    apply(first);

    Json answer = test::emptyPullAnswer(10);
    answer["tasklist"] = Json::array({test::serverTaskList("l1", "Inbox")});
    Json stringTags = test::serverTask("t-kept", "l1", "After");
    stringTags["tags"] = "a,b";
    Json hugePosition = test::serverTask("t-huge", "l1", "x");
    hugePosition["position"] = 1e300;
    Json numberTags = test::serverTask("t-numbers", "l1", "x");
    numberTags["tags"] = Json::array({1, 2});
    Json hugeProject = test::serverProject("p-huge", "Launch");
    hugeProject["position"] = 1e300;
    Json sharedBroken = test::serverProject("p-shared", "Shared");
    // Would be reported as newly shared if it were written; its bad start date has to keep it out
    // of that report as well.
    sharedBroken["shared_role"] = "viewer";
    sharedBroken["start_date"] = 5;
    Json brokenProjectTask = test::serverProjectTask("pt-bad", "p1", "x");
    brokenProjectTask["assignee_ids"] = Json::array({1});
    brokenProjectTask["position"] = "top";
    // Good and bad rows are mixed, and the order counts: reasons give the place in the list
    // starting at 1, so stringTags is task #2 and the bare text at the end is task #6.
    answer["task"] = Json::array({test::serverTask("t1", "l1", "fine"), stringTags, hugePosition, numberTags,
                                  Json{{"title", 5}}, "not a row"});
    answer["project"] = Json::array({hugeProject, sharedBroken, test::serverProject("p1", "Fine")});
    answer["projecttask"] = Json::array({brokenProjectTask});
    // The first entry names no id and is set aside. The second is well formed and names a task
    // that is not stored, which is no error.
    answer["deleted"] = Json::array({Json{{"entity", "task"}}, Json{{"entity", "task"}, {"id", "t1-gone"}}});

    const sync::PullOutcome outcome = apply(answer);
    EXPECT_TRUE(row<db::TasksTable>(QStringLiteral("t1")));
    EXPECT_TRUE(row<db::TaskListsTable>(QStringLiteral("l1")));
    EXPECT_TRUE(row<db::ProjectsTable>(QStringLiteral("p1")));
    ASSERT_TRUE(row<db::TasksTable>(QStringLiteral("t-kept")));
    EXPECT_EQ(row<db::TasksTable>(QStringLiteral("t-kept"))->title, "Before") << "a bad row replaces nothing";
    EXPECT_FALSE(row<db::TasksTable>(QStringLiteral("t-huge")));
    EXPECT_FALSE(row<db::ProjectsTable>(QStringLiteral("p-huge")));
    // The two are t-kept from the first answer and t1 from this one.
    EXPECT_EQ(count(QStringLiteral("tasks")), 2);
    EXPECT_EQ(count(QStringLiteral("project_tasks")), 0);
    EXPECT_EQ(value(QStringLiteral("sync_seq")), "10") << "the next pull goes on from here";
    EXPECT_TRUE(outcome.newlyShared.empty());
    EXPECT_TRUE(outcome.newlyAssigned.empty());

    // The id is std::nullopt where the row has none that can be read; the entity and the place in
    // the list are then all there is to find it by.
    const struct {
        const char* entity;
        std::optional<QString> id;
        const char* reason;
    } expected[] = {
        {"task", "t-kept", R"(task #2, "tags" must be a list)"},
        {"task", "t-huge", R"(task #3, "position" must be a whole number)"},
        {"task", "t-numbers", R"(task #4, "tags" must hold only texts)"},
        {"task", std::nullopt, R"(task #5, "id" must be text)"},
        {"task", std::nullopt, "task #6 is not an object"},
        {"project", "p-huge", R"(project #1, "position" is out of range)"},
        {"project", "p-shared", R"(project #2, "start_date" must be a date or time)"},
        {"projecttask", "pt-bad", R"(projecttask #1, "position" must be a whole number)"},
        {"deleted", std::nullopt, R"(deleted #1, "id" must be text)"},
    };
    std::vector<sync::SetAsideRow> sorted = outcome.setAside;
    ASSERT_EQ(sorted.size(), std::size(expected));
    // Set aside in the order the entities are written in.
    const QStringList order{"task", "project", "projecttask", "deleted"};
    // The sort is stable, so rows of one entity keep the order in which they were set aside and
    // line up with the table above. An entity missing from the order list would get index -1 and
    // move to the front.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
        return order.indexOf(a.entity) < order.indexOf(b.entity);
    });
    for (size_t i = 0; i < sorted.size(); ++i) {
        EXPECT_EQ(sorted[i].entity, QLatin1String(expected[i].entity));
        EXPECT_EQ(sorted[i].id, expected[i].id) << expected[i].reason;
        EXPECT_TRUE(sorted[i].reason.contains(QString::fromUtf8(expected[i].reason)))
            << sorted[i].reason.toStdString();
    }
}

TEST_F(SyncPull, AnAnswerWithoutTheShapeOfOneWritesNothingAndKeepsTheSeq)
{
    store->setValue(QStringLiteral("sync_seq"), QStringLiteral("9")).waitForFinished();
    // The task list is fine and only "media" is wrong. A text in place of a list spoils the whole
    // answer, so the good row must not stay behind either.
    Json answer = test::emptyPullAnswer(10);
    answer["tasklist"] = Json::array({test::serverTaskList("l1", "Inbox")});
    answer["media"] = "none";
    EXPECT_THROW(apply(answer), sync::SyncFormatError);
    EXPECT_EQ(count(QStringLiteral("task_lists")), 0);
    EXPECT_EQ(value(QStringLiteral("sync_seq")), "9");
}

// The rows are written batch by batch as they are read: an answer that breaks off after thousands of them
// leaves none of them behind, and the sequence number where it was.
TEST_F(SyncPull, AnAnswerThatBreaksOffPartWayWritesNothing)
{
    store->setValue(QStringLiteral("sync_seq"), QStringLiteral("9")).waitForFinished();
    Json answer = test::emptyPullAnswer(10);
    for (int n = 0; n < 3000; ++n)
        answer["tasklist"].push_back(test::serverTaskList(("l" + std::to_string(n)).c_str(), "List"));
    const std::string text = answer.dump();
    // Cuts the text one character ahead of the "tag" key, which leaves the outer object without
    // its end.
    QByteArray cut = QByteArray::fromStdString(text.substr(0, text.find("\"tag\"") - 1));
    QBuffer device(&cut);
    device.open(QIODevice::ReadOnly);
    // Reads from a device, as the text is parsed while rows are being written. The exception has
    // to leave the store's job for the written batches to be undone.
    EXPECT_THROW(store.sync([&](sql::Connection& c) { return sync::applyPull(c, device, 9); }),
                 sync::SyncFormatError);
    EXPECT_EQ(count(QStringLiteral("task_lists")), 0);
    EXPECT_EQ(value(QStringLiteral("sync_seq")), "9");
}

// Deletions wait for the rows wherever they stand in the answer: the deletion of a row the same answer
// sends wins, as does that of a project over the tasks the answer brings into it.
TEST_F(SyncPull, DeletionsListedBeforeTheRowsStillWin)
{
    // Put together key by key, so that "deleted" goes in ahead of the rows it names.
    Json answer = Json::object();
    answer["deleted"] =
        Json::array({Json{{"entity", "task"}, {"id", "t1"}}, Json{{"entity", "project"}, {"id", "p1"}}});
    for (const char* key : {"tasklist", "tag", "note", "archiveentry"})
        answer[key] = Json::array();
    Json inProject = test::serverTask("t2", "l1", "In project");
    // The answer brings t2 into p1 and deletes p1 as well, so t2 has to go with the project
    // although no deletion names it.
    inProject["project"] = "p1";
    answer["task"] = Json::array(
        {test::serverTask("t1", "l1", "Deleted"), inProject, test::serverTask("t3", "l1", "Kept")});
    answer["project"] = Json::array({test::serverProject("p1", "Launch")});
    answer["seq"] = 4;
    apply(answer);
    EXPECT_FALSE(row<db::TasksTable>(QStringLiteral("t1")));
    EXPECT_FALSE(row<db::TasksTable>(QStringLiteral("t2")));
    EXPECT_FALSE(row<db::ProjectsTable>(QStringLiteral("p1")));
    // Belongs to no deleted project and is not named itself, so it shows that the deletions take
    // no more than they should.
    EXPECT_TRUE(row<db::TasksTable>(QStringLiteral("t3")));
    EXPECT_EQ(value(QStringLiteral("sync_seq")), "4");
}

TEST_F(SyncPull, NewlySharedListsAndProjectsAreThoseNotStoredBefore)
{
    Json first = test::emptyPullAnswer(1);
    Json known = sharedProject("p-known", "editor");
    // Stored but marked as deleted. It still counts as known, so its return in the second answer
    // is not reported as a new share.
    known["deleted_at"] = "2026-03-01T10:00:00Z";
    first["project"] = Json::array({known});
    apply(first);

    Json answer = test::emptyPullAnswer(2);
    Json gone = sharedProject("p-gone", "viewer");
    gone["deleted_at"] = "2026-03-01T10:00:00Z";
    // Of these four only p-new is reported: p-known was stored before, p-owned belongs to the
    // user, and p-gone arrives already deleted.
    answer["project"] = Json::array({sharedProject("p-known", "editor"), sharedProject("p-owned", "owner"),
                                     gone, sharedProject("p-new", "viewer")});
    Json list = test::serverTaskList("l-new", "Groceries");
    list["shared_role"] = "editor";
    answer["tasklist"] = Json::array({list});

    const auto outcome = apply(answer);
    const std::vector<sync::SharedItem> expected{{"project", "p-new", "Launch", "Dana"},
                                                 {"list", "l-new", "Groceries", ""}};
    EXPECT_EQ(outcome.newlyShared, expected);
    EXPECT_TRUE(apply(answer, 0).newlyShared.empty()) << "a first pull reports nothing";
}

TEST_F(SyncPull, NewlyAssignedProjectTasksComparedWithTheStoredAssignees)
{
    // The user's own id, kept as text. The stored and the pulled assignees are compared for this
    // number.
    store->setValue(QStringLiteral("my_user_id"), QStringLiteral("7")).waitForFinished();
    Json first = test::emptyPullAnswer(1);
    first["projecttask"] = Json::array({assignedTo(test::serverProjectTask("pt-had", "p1", "Had"), {7}),
                                        assignedTo(test::serverProjectTask("pt-other", "p1", "Other"), {3})});
    apply(first);

    // Assigned to the user and not stored before, but already finished, so it is no news.
    Json done = assignedTo(test::serverProjectTask("pt-done", "p1", "Done"), {7});
    done["done_date"] = "2026-03-01";
    Json answer = test::emptyPullAnswer(2);
    // pt-had listed user 7 before and is not new. pt-other goes from 3 to 3 and 7.9, which counts
    // as 7. pt-new has its list as the text "[7]", which is read as a list. pt-text starts with
    // something that is not a number and is not reported.
    answer["projecttask"] = Json::array({
        assignedTo(test::serverProjectTask("pt-had", "p1", "Had"), {7}),
        assignedTo(test::serverProjectTask("pt-other", "p1", "Other"), {3, 7.9}),
        assignedTo(test::serverProjectTask("pt-new", "p1", "New"), "[7]"),
        assignedTo(test::serverProjectTask("pt-text", "p1", "Text first"), Json::array({"x", 7})),
        done,
    });
    const auto outcome = apply(answer);
    ASSERT_EQ(outcome.newlyAssigned.size(), 2u);
    EXPECT_EQ(outcome.newlyAssigned[0].id, "pt-other");
    EXPECT_EQ(outcome.newlyAssigned[1].id, "pt-new");

    EXPECT_TRUE(apply(answer, 0).newlyAssigned.empty());
    // Not a number, so no assignee can match it, even though pt-next is new and lists 7.
    store->setValue(QStringLiteral("my_user_id"), QStringLiteral("me")).waitForFinished();
    Json later = test::emptyPullAnswer(3);
    later["projecttask"] = Json::array({assignedTo(test::serverProjectTask("pt-next", "p1", "Next"), {7})});
    EXPECT_TRUE(apply(later).newlyAssigned.empty()) << "no usable user id, nobody is newly assigned";
}

// The pull binds every column, empty ones as NULL; that equals leaving them out only while no
// nullable column has a default.
TEST(SyncPullSchema, NoNullableColumnHasADefault)
{
    // Goes through the schema itself, so a column added later is covered too. The search is on the
    // text of the definition and finds DEFAULT in capitals with a space on both sides.
    for (const sql::TableInfo* table : db::allTables()) {
        for (const sql::ColumnSpec& column : table->columns)
            EXPECT_FALSE(column.nullable && column.definition.contains(QLatin1String(" DEFAULT ")))
                << table->name.toStdString() << "." << column.name.toStdString();
    }
}

TEST_F(SyncPull, AnAnswerArrivingAfterTheStoreMovedOnIsNotApplied)
{
    // Puts the store at 7, so the held pull asks for changes since 7.
    apply(test::emptyPullAnswer(7));
    test::FakeSyncEndpoint server;
    QObject context;
    QFuture<sync::PullOutcome> pulling = startHeldPull(store.db(), server, context);

    // A sign-out empties the store while the answer is on its way.
    store.sync([](sql::Connection& c) { c.exec(QStringLiteral("DELETE FROM key_values")); });
    server.releaseOne();
    // The dropped answer is not an error: the pull ends normally and has simply written nothing,
    // neither its task nor the sequence number 8.
    test::await(pulling);
    EXPECT_EQ(count(QStringLiteral("tasks")), 0);
    EXPECT_EQ(value(QStringLiteral("sync_seq")), std::nullopt);

    // Asked again from where the store stands, the answer applies.
    server.holdRequests = false;
    test::await(sync::pullChanges(store.db(), server, &context));
    // The number was deleted with the other values, so the new pull starts from zero.
    EXPECT_EQ(server.pulledSince.back(), 0);
    EXPECT_EQ(count(QStringLiteral("tasks")), 1);
}

// The store starts empty at every sign-in, so the sequence number alone cannot tell one account's
// first pull from the next one's.
TEST(SyncPullSession, AnAnswerAskedForUnderOneSignInIsNotWrittenAfterIt)
{
    // Three ways in which the store can leave the account that asked. The signedOut flag tells
    // whether another account has taken over afterwards, which decides if a later pull may ask at
    // all.
    const struct {
        const char* move;
        std::function<QFuture<void>(db::AppDatabase&)> make;
        bool signedOut;
    } moves[] = {
        {"signed out", [](db::AppDatabase& db) { return sync::clearForSignOut(db); }, true},
        {"sign-in lost",
         [](db::AppDatabase& db) { return sync::clearKeepingChanges(db).then([](sync::KeptChanges) {}); },
         true},
        {"signed in as another account",
         [](db::AppDatabase& db) { return sync::clearForAccount(db, QStringLiteral("2"), false); }, false},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.move);
        test::TempStore store;
        // Signs in account 1 on a fresh store, so the held pull asks from zero. The sign-in of
        // account 2 also starts at zero, and the sequence numbers alone would match.
        test::await(sync::clearForAccount(store.db(), QStringLiteral("1"), false));
        test::FakeSyncEndpoint server;
        QObject context;
        QFuture<sync::PullOutcome> pulling = startHeldPull(store.db(), server, context);

        test::await(move.make(store.db()));
        server.releaseOne();
        test::await(pulling);
        EXPECT_EQ(taskCount(store), 0);

        // Signed out, a window that still holds the tokens asks for nothing; signed in, the next
        // pull is the new account's.
        server.holdRequests = false;
        test::await(sync::pullChanges(store.db(), server, &context));
        // The held request counts as one. Signed out, the second pull sends nothing and the count
        // stays there; with account 2 signed in it becomes two, and that answer's task is stored.
        EXPECT_EQ(server.pulledSince.size(), move.signedOut ? 1u : 2u);
        EXPECT_EQ(taskCount(store), move.signedOut ? 0 : 1);
    }
}
