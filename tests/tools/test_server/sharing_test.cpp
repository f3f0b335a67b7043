/*
 * Checks how a list is shared by invitation and how a project gets members, from both the owner's
 * and the other user's side. Ann owns a list with one task, and Ben starts without access. Tests
 * note the server's sequence number before a step and pull from it afterwards, which shows just
 * what that step changed for a user.
 */
#include "server_fixture.h"

namespace tavrik::testserver::test {

namespace {

class SharingTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        ann = server.createSignedInUser("ann@example.com", "Ann");
        ben = server.createSignedInUser("ben@example.com", "Ben");
        post("/sync/",
             {{"mutations",
               Json::array({change("tasklist", "list-1", {{"name", "Trip"}, {"color", "#1fa06b"}}),
                            change("task", "task-1", {{"list", "list-1"}, {"title", "Tickets"}})})}},
             ann.tokens.access);
    }

    // Returns what changed for the user after the given sequence number; 0 would give everything.
    Json pull(qint64 since, const SignedInUser& user)
    {
        return json(get("/sync/?since=" + std::to_string(since), user.tokens.access));
    }

    SignedInUser ann;
    SignedInUser ben;
};

TEST_F(SharingTest, AnAcceptedInvitationSharesTheListUntilTheShareIsRemoved)
{
    // The capitals in the address check that Ben is found whatever its case.
    const Json share =
        json(post("/shares/", {{"list", "list-1"}, {"email", "BEN@example.com"}, {"role", "editor"}},
                  ann.tokens.access));
    EXPECT_EQ(share["status"], "pending");
    const Json invitations = json(get("/shares/invitations/", ben.tokens.access));
    ASSERT_EQ(invitations.size(), 1u);
    EXPECT_EQ(invitations[0]["name"], "Trip");
    EXPECT_EQ(invitations[0]["owner_name"], "Ann");

    // Taken after the list and task were pushed. They still appear in Ben's pull below, so
    // accepting a share sends him the rows that are older than it.
    const qint64 before = server.currentSeq();
    EXPECT_EQ(
        post("/shares/" + share["id"].get<std::string>() + "/accept/", Json::object(), ben.tokens.access)
            ->status,
        200);
    const Json shared = pull(before, ben);
    EXPECT_EQ(shared["tasklist"][0]["shared_role"], "editor");
    EXPECT_EQ(shared["task"][0]["title"], "Tickets");

    // The editor role lets Ben write into Ann's list, and his task must reach her by an ordinary
    // pull.
    const Json added =
        json(post("/sync/",
                  {{"mutations",
                    Json::array({change("task", "task-2", {{"list", "list-1"}, {"title", "Passports"}})})}},
                  ben.tokens.access));
    EXPECT_EQ(added["results"][0]["status"], "ok");
    // The task added last stands at the end of the pull.
    EXPECT_EQ(pull(before, ann)["task"].back()["title"], "Passports");

    // Taken after Ben's push, so the next pull holds just the effects of the removal.
    const qint64 beforeRemoval = server.currentSeq();
    EXPECT_EQ(client
                  ->Delete(("/api/v1/shares/" + share["id"].get<std::string>() + "/").c_str(),
                           bearer(ann.tokens.access))
                  ->status,
              204);
    const Json removed = pull(beforeRemoval, ben);
    // The list and its two tasks, task-1 and task-2, are reported to Ben as deleted, though Ann
    // still has them.
    EXPECT_EQ(removed["deleted"].size(), 3u);
    EXPECT_TRUE(removed["task"].empty());
}

TEST_F(SharingTest, OnlyTheOwnerManagesSharesAndMembers)
{
    // Ben has no access to the list, so for him it doesn't exist.
    EXPECT_EQ(post("/shares/", {{"list", "list-1"}, {"email", "carl@example.com"}, {"role", "viewer"}},
                   ben.tokens.access)
                  ->status,
              404);
    // The owner can't be invited to her own list.
    EXPECT_EQ(post("/shares/", {{"list", "list-1"}, {"email", "ann@example.com"}, {"role", "viewer"}},
                   ann.tokens.access)
                  ->status,
              400);
    // Names the user by id instead of by address. Ownership can't be given through a share, so
    // this role is refused.
    EXPECT_EQ(post("/shares/", {{"list", "list-1"}, {"user", ben.id}, {"role", "owner"}}, ann.tokens.access)
                  ->status,
              400);

    post("/sync/",
         {{"mutations",
           Json::array({change("project", "p-1", {{"name", "Launch"}, {"start_date", "2024-05-01"}})})}},
         ann.tokens.access);
    // Until he is a member, Ben is told that the project doesn't exist.
    EXPECT_EQ(get("/projects/p-1/members/", ben.tokens.access)->status, 404);
    const Json members = json(post("/projects/p-1/members/", {{"user", ben.id}}, ann.tokens.access));
    // Ann counts as a member through owning the project and stands first, so Ben is second.
    ASSERT_EQ(members["members"].size(), 2u);
    EXPECT_EQ(members["members"][1]["user"]["name"], "Ben");
    // Membership lets Ben read the list of members but not change it.
    EXPECT_EQ(json(get("/projects/p-1/members/", ben.tokens.access))["can_manage"], false);
    // Answers 200, unlike the removal of a share, which answers 204.
    EXPECT_EQ(client
                  ->Delete(("/api/v1/projects/p-1/members/" + std::to_string(ben.id) + "/").c_str(),
                           bearer(ann.tokens.access))
                  ->status,
              200);
}

} // namespace

} // namespace tavrik::testserver::test
