/*
 * Drives the test server's sync endpoint over HTTP, pushing batches of changes and pulling back
 * what changed after a given sequence number. The tests keep the number from one pull and hand it
 * to the next, so each later pull shows what the steps between them did. Bodies, timestamps, ids
 * and ownership are varied to pin down which changes are stored, rejected or answered as
 * conflicts. Some checks look into the server object directly, to compare its stored state with
 * what the HTTP answers say.
 */
#include "server_fixture.h"

namespace tavrik::testserver::test {

namespace {

class SyncTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        ann = server.createSignedInUser("ann@example.com", "Ann");
    }

    // Sends the mutations as the given user; the access token is what tells the server whose rows
    // they are, so the same change can be tried as owner and as stranger.
    Json push(const Json& mutations, const SignedInUser& user)
    {
        return json(post("/sync/", {{"mutations", mutations}}, user.tokens.access));
    }
    // Asks for what lies after since: 0 gives everything the user can see, and the seq of an
    // earlier answer gives what came later.
    Json pull(qint64 since, const SignedInUser& user)
    {
        return json(get("/sync/?since=" + std::to_string(since), user.tokens.access));
    }

    // A task body that the server accepts. It names list-1 whether or not a test has pushed that
    // list: the conflict test never does, and its task is stored all the same.
    static Json task(const std::string& title)
    {
        return {{"list", "list-1"}, {"title", title}, {"done", false}, {"tags", Json::array()}};
    }

    SignedInUser ann;
};

TEST_F(SyncTest, PushedRowsComeBackInThePullWithTheirSequenceNumbers)
{
    // A new user already has two lists, one of them the main one, so later numbers are counted
    // from this answer's seq and not from zero.
    const Json first = pull(0, ann);
    ASSERT_EQ(first["tasklist"].size(), 2u);
    EXPECT_EQ(first["tasklist"][0]["is_main"], true);
    const qint64 since = first["seq"];

    // Each accepted change takes the next number in batch order: the list gets since + 1, the task
    // since + 2 and the comment since + 3, which is also the seq of the next pull.
    const Json answer =
        push(Json::array({change("tasklist", "list-1",
                                 {{"name", "Errands"}, {"color", "#3563e9"}, {"is_main", true}}),
                          change("task", "task-1", task("Buy milk")),
                          change("taskcomment", "c-1", {{"task", "task-1"}, {"text", "2 litres"}})}),
             ann);
    ASSERT_EQ(answer["results"].size(), 3u);
    for (const Json& result : answer["results"])
        EXPECT_EQ(result["status"], "ok") << result.dump();
    EXPECT_EQ(answer["results"][1]["seq"], since + 2);

    const Json changes = pull(since, ann);
    EXPECT_EQ(changes["seq"], since + 3);
    // The list was pushed with is_main true but comes back false: the user has a main list
    // already, and a push does not make a second one.
    EXPECT_EQ(changes["tasklist"][0]["is_main"], false);
    EXPECT_EQ(changes["task"][0]["title"], "Buy milk");
    EXPECT_EQ(changes["task"][0]["updated_at"], "2024-05-01T10:00:00.000Z");
    EXPECT_EQ(changes["taskcomment"][0]["author_name"], "Ann");
    // Pulling from the seq just received must give no rows again, or a client would fetch the same
    // changes forever.
    EXPECT_TRUE(pull(changes["seq"], ann)["task"].empty());

    // The delete is stamped an hour after the stored row's 10:00, so it is the newer change. It
    // comes back as an entity and id under deleted, not as a task row.
    push(Json::array({change("task", "task-1", Json::object(), "2024-05-01T11:00:00.000Z", "delete")}), ann);
    const Json deletions = pull(changes["seq"], ann);
    EXPECT_TRUE(deletions["task"].empty());
    EXPECT_EQ(deletions["deleted"], Json::array({{{"entity", "task"}, {"id", "task-1"}}}));
    // Three changes in the first push and one delete make four; the pulls add nothing.
    EXPECT_EQ(server.pushedMutations().size(), 4u);
}

TEST_F(SyncTest, PushBodiesAreReadAsOneJsonObject)
{
    // The same answer is expected when mutations is missing, is an object, or is a number.
    const Json listOfItems = {{"mutations", Json::array({"Expected a list of items."})}};
    const struct {
        std::string body;
        int status;
        Json answer;
    } cases[] = {
        {"not json", 400, {{"detail", "JSON parse error."}}},
        {R"({"mutations": [)", 400, {{"detail", "JSON parse error."}}},
        {"[]", 400, {{"detail", "Expected a JSON object."}}},
        {"{}", 400, listOfItems},
        {R"({"mutations": {"a": [1]}})", 400, listOfItems},
        {R"({"mutations": [], "mutations": 3})", 400, listOfItems},
        {R"( { "other" : "]\"[" , "mut\u0061tions" : [ ] } )", 200, {{"results", Json::array()}}},
    };
    for (const auto& c : cases) {
        const auto result =
            client->Post("/api/v1/sync/", bearer(ann.tokens.access), c.body, "application/json");
        ASSERT_TRUE(result) << c.body;
        EXPECT_EQ(result->status, c.status) << c.body;
        Json answer = json(result);
        // The sequence number is not part of what is compared; an error answer without one is left
        // as it is.
        answer.erase("seq");
        EXPECT_EQ(answer, c.answer) << c.body;
    }

    // The reverse order of the repeated key: the list comes last, so it wins over the 3 and both
    // changes are read.
    const std::string twoChanges = R"({"mutations": 3, "mutations": [)" +
                                   change("tag", "t-1", {{"name", "Home"}}).dump() + ",\n " +
                                   change("tag", "bad id!", {{"name", "Work"}}).dump() + "]}";
    const Json answer =
        json(client->Post("/api/v1/sync/", bearer(ann.tokens.access), twoChanges, "application/json"));
    ASSERT_EQ(answer["results"].size(), 2u);
    EXPECT_EQ(answer["results"][0]["status"], "ok");
    EXPECT_EQ(answer["results"][1],
              Json({{"entity", "tag"}, {"id", "bad id!"}, {"status", "rejected"}, {"error", "Invalid id."}}));
    // The rejected change uses up no sequence number, so the answer ends at the number of the
    // accepted one.
    EXPECT_EQ(answer["seq"], answer["results"][0]["seq"]);
}

TEST_F(SyncTest, AnOlderChangeIsAConflictCarryingTheServersVersion)
{
    push(Json::array({change("task", "task-1", task("Newer"), "2024-05-01T12:00:00.000Z")}), ann);
    const Json answer =
        push(Json::array({change("task", "task-1", task("Older"), "2024-05-01T09:00:00.000Z")}), ann);
    // A conflict hands back the stored row, so the client can take it over without another pull.
    EXPECT_EQ(answer["results"][0]["status"], "conflict");
    EXPECT_EQ(answer["results"][0]["server"]["title"], "Newer");
    EXPECT_EQ(server.row("task", "task-1")->at("title"), "Newer");
}

TEST_F(SyncTest, ChangesThatWouldBreakTheClientsPullAreRejected)
{
    // One fault per change: no list, no start, a fractional position, an incomplete media row, an
    // id with path characters, and an entry that is no object at all.
    const Json answer =
        push(Json::array({change("task", "t-1", {{"title", "No list"}}),
                          change("project", "p-1", {{"name", "No start"}}),
                          change("task", "t-2", {{"list", "l"}, {"title", "x"}, {"position", 1.5}}),
                          change("media", "m-1", {{"kind", "audio"}}), change("task", "../x", task("Bad id")),
                          "not an object"}),
             ann);
    for (const Json& result : answer["results"]) {
        EXPECT_EQ(result["status"], "rejected") << result.dump();
        // Even the entry that has no entity or id of its own must be answered with text in all
        // three fields.
        EXPECT_TRUE(result["entity"].is_string() && result["id"].is_string() && result["error"].is_string());
    }
    EXPECT_TRUE(pull(2, ann)["task"].empty());
}

TEST_F(SyncTest, UsersSeeOnlyTheirOwnRowsUntilAListIsShared)
{
    const SignedInUser ben = server.createSignedInUser("ben@example.com", "Ben");
    push(Json::array({change("tasklist", "list-1", {{"name", "Groceries"}, {"color", "#3563e9"}}),
                      change("task", "task-1", task("Milk"))}),
         ann);
    // The 2025 stamp is newer than Ann's row, so the refusal comes from ownership and not from the
    // age of the change.
    const Json foreign =
        push(Json::array({change("task", "task-1", task("Stolen"), "2025-01-01T00:00:00.000Z")}), ben);
    EXPECT_EQ(foreign["results"][0]["status"], "rejected");
    EXPECT_TRUE(pull(0, ben)["task"].empty());

    // Taken before sharing: the list and task were pushed earlier, yet sharing must bring them
    // into Ben's pull from this point on.
    const qint64 before = server.currentSeq();
    server.shareWith("list", "list-1", ben.id, "viewer");
    const Json shared = pull(before, ben);
    ASSERT_EQ(shared["tasklist"].size(), 1u);
    EXPECT_EQ(shared["tasklist"][0]["shared_role"], "viewer");
    EXPECT_EQ(shared["tasklist"][0]["owner_name"], "Ann");
    EXPECT_EQ(shared["task"][0]["title"], "Milk");
    const Json viewerEdit =
        push(Json::array({change("task", "task-1", task("Edited"), "2025-01-01T00:00:00.000Z")}), ben);
    EXPECT_EQ(viewerEdit["results"][0]["error"], "You can only view this item.");
}

TEST_F(SyncTest, SeededRowsArriveExactlyAsGiven)
{
    const Json row = {
        {"id", "p-1"}, {"name", "Launch"}, {"shared_role", "editor"}, {"created_at", "2024-01-01T00:00:00Z"}};
    // Seeding goes round the checks of a push, where a project without a start is rejected, and no
    // missing field is filled in.
    server.seedRow(ann.id, "project", row);
    const Json answer = pull(0, ann);
    EXPECT_EQ(answer["project"][0]["shared_role"], "editor");
    EXPECT_FALSE(answer["project"][0].contains("start_date"));
    EXPECT_EQ(get("/sync/?since=abc", ann.tokens.access)->status, 400);
}

} // namespace

} // namespace tavrik::testserver::test
