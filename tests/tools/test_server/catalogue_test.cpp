/*
 * Drives the test server over HTTP and checks what its endpoints answer: profile and organisation
 * reads, public links, API keys, speech and task extraction. Each test starts from one seeded
 * workspace, in which Ann and Ben share an organisation and a department and Ann has pushed a
 * project, a list and a task in each through /sync/. The tests then send requests with Ann's
 * token, and with Ben's where a refusal is expected. Many expected values, such as counts, names
 * and array positions, come straight from that seed, so a change to SetUp() must be matched in the
 * assertions.
 */
#include "server_fixture.h"

#include <functional>

namespace tavrik::testserver::test {

namespace {

class CatalogueTest : public ServerTest {
protected:
    void SetUp() override
    {
        // Comes first because it starts the server and creates the client that push() sends
        // through.
        ServerTest::SetUp();
        ann = server.createSignedInUser("ann@example.com", "Ann");
        ben = server.createSignedInUser("ben@example.com", "Ben");
        const qint64 organisation = server.createOrganisation("Acme");
        // Ann's role is read back as "admin" by the /auth/me/ and /org/ cases; Ben is added with
        // the default role.
        server.addOrganisationMember(organisation, ann.id, "admin");
        server.addOrganisationMember(organisation, ben.id);
        department = server.createDepartment(organisation, "Design");
        // The flag makes Ann the department's manager. Ben is added without it, which is why the
        // department overview answers him with 403.
        server.addDepartmentMember(department, ann.id, true);
        server.addDepartmentMember(department, ben.id);
        // Each container precedes what refers to it: the project before its task, the list before
        // its task. assignee_ids is a JSON array written as a string, "[2]" for a user with id 2.
        // The markup in the list's name and the ampersand in the task's title are there for the
        // escaping test.
        push({change("project", "p-1", {{"name", "Launch"}, {"start_date", "2024-05-01"}}),
              change("projecttask", "pt-1",
                     {{"project", "p-1"},
                      {"title", "Draw logo"},
                      {"assignee_ids", "[" + std::to_string(ben.id) + "]"}}),
              change("tasklist", "list-1", {{"name", "<b>Trip</b>"}, {"color", "#1fa06b"}}),
              change("task", "task-1", {{"list", "list-1"}, {"title", "Tickets & visas"}})});
    }

    // Takes an array of change() objects and sends it with Ann's token, so the seeded rows are
    // made in her name.
    Json push(const Json& mutations)
    {
        return json(post("/sync/", {{"mutations", mutations}}, ann.tokens.access));
    }

    SignedInUser ann;
    SignedInUser ben;
    std::string department;
};

TEST_F(CatalogueTest, ServerOnlyEndpointsAnswerInTheShapesTheClientReads)
{
    // Pairs a path with a check of its parsed body. The table is built inside the test because one
    // path contains the department id, known after SetUp() has run.
    const std::vector<std::pair<std::string, std::function<void(const Json&)>>> cases = {
        {"/auth/me/",
         [](const Json& me) {
             EXPECT_EQ(me["organisation"]["role"], "admin");
             EXPECT_EQ(me["departments"][0]["is_manager"], true);
         }},
        {"/people/",
         [](const Json& people) { EXPECT_EQ(people[0]["departments"], Json::array({"Design"})); }},
        {"/org/", [](const Json& org) { EXPECT_EQ(org["organisation"]["my_role"], "admin"); }},
        {"/org/members/", [](const Json& members) { EXPECT_EQ(members.size(), 2u); }},
        {"/org/departments/", [](const Json& departments) { EXPECT_EQ(departments[0]["name"], "Design"); }},
        {"/org/departments/" + department + "/overview/",
         [](const Json& overview) {
             // Ann and Ben are the two members, pt-1 is the one open task of the project, and the
             // second employee is expected to be Ben, to whom pt-1 is assigned.
             EXPECT_EQ(overview["department"]["member_count"], 2);
             EXPECT_EQ(overview["projects"][0]["open"], 1);
             EXPECT_EQ(overview["employees"][1]["tasks"][0]["title"], "Draw logo");
         }},
        {"/activity/?task=task-1&limit=50",
         [](const Json& activity) { EXPECT_EQ(activity[0]["actor_name"], "Ann"); }},
        {"/tts/voices/", [](const Json& voices) { EXPECT_TRUE(voices["voices"][0]["id"].is_string()); }},
        {"/integrations/gcal/", [](const Json& status) { EXPECT_EQ(status["connected"], false); }},
        {"/app/version/", [](const Json& version) { EXPECT_TRUE(version["build"].is_number()); }},
    };
    for (const auto& [path, check] : cases) {
        // Adds the path to a failure message, since the cases share the same assertions.
        SCOPED_TRACE(path);
        const auto answer = get(path, ann.tokens.access);
        // Ends the test on another status, because the checks index into fields that an error body
        // would not have.
        ASSERT_EQ(answer->status, 200);
        check(json(answer));
    }
    // Belonging to the department is not enough for its overview: Ben is a member but not a
    // manager.
    EXPECT_EQ(get("/org/departments/" + department + "/overview/", ben.tokens.access)->status, 403);
}

TEST_F(CatalogueTest, APublicLinkShowsTheListAsEscapedTextUntilItIsDeleted)
{
    const Json link =
        json(post("/public-links/", {{"kind", "list"}, {"target", "list-1"}}, ann.tokens.access));
    EXPECT_EQ(json(get("/public-links/?kind=list&target=list-1", ann.tokens.access))[0]["id"], link["id"]);
    const std::string page = link["url"].get<std::string>().substr(server.origin().size());
    // Sent without an Authorization header: holding the link is enough to read the page.
    const std::string html = client->Get(page.c_str())->body;
    EXPECT_NE(html.find("&lt;b&gt;Trip&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(html.find("Tickets &amp; visas"), std::string::npos);
    // A list that Ben has no share in is answered as not found rather than as forbidden.
    EXPECT_EQ(post("/public-links/", {{"kind", "list"}, {"target", "list-1"}}, ben.tokens.access)->status,
              404);

    // Built by hand, with the /api/v1 prefix and the token, because the fixture wraps just GET and
    // POST.
    client->Delete(("/api/v1/public-links/" + link["id"].get<std::string>() + "/").c_str(),
                   bearer(ann.tokens.access));
    EXPECT_EQ(client->Get(page.c_str())->status, 404);
}

TEST_F(CatalogueTest, EveryPublicLinkRequestMakesALinkEvenWhenItsAnswerIsLost)
{
    const Json target{{"kind", "list"}, {"target", "list-1"}};
    // Loses the answer to one POST; the request itself is still carried out, as the count of links
    // below shows.
    server.dropAnswers({.pathPrefix = "/public-links/", .method = "POST", .times = 1});
    EXPECT_FALSE(post("/public-links/", target, ann.tokens.access)) << "no answer";
    const Json second = json(post("/public-links/", target, ann.tokens.access));
    const Json links = json(get("/public-links/?kind=list&target=list-1", ann.tokens.access));
    // One link comes from the request whose answer was lost and one from the answered request. A
    // client that simply repeats a lost request therefore ends up with two.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_NE(links[0]["id"], links[1]["id"]);
    // Links are listed in the order of their creation, so the answered one is second.
    EXPECT_EQ(links[1]["id"], second["id"]);
}

TEST_F(CatalogueTest, APublicLinkCreatedAgainWithItsIdIsTheSameLink)
{
    // An id chosen by the client makes the request repeatable: 201 when the link is created, then
    // 200 with the same body, and still one link in the list.
    const Json target{{"id", "link-1"}, {"kind", "list"}, {"target", "list-1"}};
    const auto first = post("/public-links/", target, ann.tokens.access);
    EXPECT_EQ(first->status, 201);
    const auto second = post("/public-links/", target, ann.tokens.access);
    EXPECT_EQ(second->status, 200);
    EXPECT_EQ(json(second), json(first));
    EXPECT_EQ(json(get("/public-links/?kind=list&target=list-1", ann.tokens.access)).size(), 1u);

    // The same id with another target is refused instead of moving the link or returning the old
    // one.
    Json elsewhere = target;
    elsewhere["kind"] = "task";
    elsewhere["target"] = "task-1";
    EXPECT_EQ(post("/public-links/", elsewhere, ann.tokens.access)->status, 400) << "an id names one link";
    Json malformed = target;
    // An id becomes a part of a path such as /public-links/link-1/, so one with dots and a slash
    // is refused.
    malformed["id"] = "../x";
    EXPECT_EQ(post("/public-links/", malformed, ann.tokens.access)->status, 400);
}

TEST_F(CatalogueTest, AnApiKeyAddsTasksToTheMainList)
{
    const Json key = json(post("/auth/api-keys/", {{"name", "Zapier"}}, ann.tokens.access));
    // Goes past post() because the key travels in its own header and not as a bearer token.
    const auto created =
        client->Post("/api/v1/external/tasks/", {{"X-API-Key", key["key"].get<std::string>()}},
                     Json{{"title", "Reply to the vendor"}, {"source", "email"}}.dump(), "application/json");
    EXPECT_EQ(created->status, 201);
    const Json task = json(created);
    EXPECT_EQ(task["source"], "email");
    // The request named no list, so the server chose one; it must be the first list of Ann's full
    // pull.
    const Json lists = json(get("/sync/?since=0", ann.tokens.access))["tasklist"];
    EXPECT_EQ(task["list"], lists[0]["id"]);
    // Null until a key is used would fail this check, so the request above must have stamped the
    // key.
    EXPECT_TRUE(json(get("/auth/api-keys/", ann.tokens.access))[0]["last_used_at"].is_string());
    // The key is judged before the body: an empty object without a title still gives 401 and not a
    // complaint about the title.
    EXPECT_EQ(
        client->Post("/api/v1/external/tasks/", {{"X-API-Key", "wrong"}}, "{}", "application/json")->status,
        401);
}

TEST_F(CatalogueTest, SpeechAndExtractionAnswerWithAudioAndTasks)
{
    const auto audio = post("/tts/", {{"text", "Hello"}}, ann.tokens.access);
    ASSERT_EQ(audio->status, 200);
    EXPECT_EQ(audio->get_header_value("Content-Type"), "audio/mpeg");
    // The first two bytes of an MPEG audio frame, so the body begins as playable audio would.
    EXPECT_EQ(audio->body.substr(0, 2), "\xFF\xFB");
    EXPECT_EQ(post("/tts/", {{"text", "Hello"}, {"voice", "nobody"}}, ann.tokens.access)->status, 400);

    // Covers three ways to split text: a full stop, a line break and a list dash. "- water plants"
    // loses its dash and gains a capital, and the blank line before it adds no task.
    const Json extracted = json(
        post("/ai/extract/", {{"text", "call the bank. Buy stamps\n\n- water plants"}}, ann.tokens.access));
    EXPECT_EQ(extracted["tasks"], Json::parse(R"([{"title":"Call the bank"},{"title":"Buy stamps"},)"
                                              R"({"title":"Water plants"}])"));
}

} // namespace

} // namespace tavrik::testserver::test
