/*
 * Checks signing in by emailed code or link and the life of the tokens that follow. A start
 * request makes the server issue a code and a link, which the tests read from the server object
 * instead of a mailbox. The code is then verified, or the link opened while the client polls its
 * session, and both ways end in an access and refresh token pair. Expiry is tested by moving the
 * server's clock, so no test waits for it.
 */
#include "server_fixture.h"

namespace tavrik::testserver::test {

namespace {

using SignInTest = ServerTest;

TEST_F(SignInTest, CodeSignInCreatesTheAccountOnceAndTheTokensOpenTheProfile)
{
    const Json start = json(post("/auth/email/start/", {{"email", " Ann@Example.COM "},
                                                        {"client", "windows"},
                                                        {"timezone", "Asia/Dubai"},
                                                        {"tz_offset", 240}}));
    EXPECT_EQ(start["email"], "ann@example.com");
    const std::string code = server.lastEmailCode();
    ASSERT_EQ(code.size(), 6u);

    // Picks a guess that differs from the real code even when that code happens to be 000000.
    auto wrong = post("/auth/email/verify/",
                      {{"email", "ann@example.com"}, {"code", code == "000000" ? "111111" : "000000"}});
    EXPECT_EQ(wrong->status, 400);
    // One wrong try before it leaves the code usable.
    const Json first = json(post("/auth/email/verify/", {{"email", "ann@example.com"}, {"code", code}}));
    EXPECT_EQ(first["created"], true);

    const Json profile = json(get("/auth/me/", first["access"].get<std::string>()));
    EXPECT_EQ(profile["email"], "ann@example.com");
    // The time zone was sent with the start request and is kept for the account made at
    // verification.
    EXPECT_EQ(profile["timezone"], "Asia/Dubai");
    EXPECT_EQ(server.lastRequest("/auth/me/")->header("Authorization"),
              "Bearer " + first["access"].get<std::string>());

    // A second sign-in needs a new code and finds the existing account, so "created" is false.
    post("/auth/email/start/", {{"email", "ann@example.com"}});
    const Json again =
        json(post("/auth/email/verify/", {{"email", "ann@example.com"}, {"code", server.lastEmailCode()}}));
    EXPECT_EQ(again["created"], false);
}

TEST_F(SignInTest, CodeStopsWorkingAfterTenMinutesOrFiveWrongTries)
{
    post("/auth/email/start/", {{"email", "ann@example.com"}});
    // One minute past the ten that a code lasts.
    server.advanceClock(std::chrono::minutes(11));
    EXPECT_EQ(
        post("/auth/email/verify/", {{"email", "ann@example.com"}, {"code", server.lastEmailCode()}})->status,
        400);

    // The clock stays moved, but this code is issued at the new time and so starts out valid; what
    // spoils it is the tries below.
    post("/auth/email/start/", {{"email", "ann@example.com"}});
    const std::string code = server.lastEmailCode();
    const std::string wrong = code == "123456" ? "654321" : "123456";
    for (int i = 0; i < 5; ++i)
        post("/auth/email/verify/", {{"email", "ann@example.com"}, {"code", wrong}});
    // The code is right, but the five wrong tries have used up its chances.
    EXPECT_EQ(post("/auth/email/verify/", {{"email", "ann@example.com"}, {"code", code}})->status, 400);
}

TEST_F(SignInTest, OpeningTheLinkLetsThePollingClientSignInOnce)
{
    const Json start = json(post("/auth/email/start/", {{"email", "ann@example.com"}}));
    // The session ties the polling client to its start request, as the link may be opened in
    // another browser.
    const std::string status = "/auth/email/status/?session=" + start["session"].get<std::string>();
    EXPECT_EQ(json(get(status))["status"], "pending");

    const std::string link = server.lastEmailSignIn()->link;
    // Keeps the link from /api/v1 on, as the client already has the host.
    const auto page = client->Get(link.substr(link.find("/api/v1")).c_str());
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);

    // The first poll after the link was opened hands over the tokens.
    const Json done = json(get(status));
    EXPECT_EQ(done["status"], "done");
    EXPECT_EQ(json(get("/auth/me/", done["access"].get<std::string>()))["email"], "ann@example.com");
    // The tokens are given once. A second poll gets the same "expired" as a session that was never
    // issued.
    EXPECT_EQ(json(get(status))["status"], "expired");
    EXPECT_EQ(json(get("/auth/email/status/?session=unknown"))["status"], "expired");
}

TEST_F(SignInTest, RefreshRotatesThePairAndTheOldRefreshTokenStopsWorking)
{
    const SignedInUser user = server.createSignedInUser("ann@example.com");
    const Json rotated = json(post("/auth/token/refresh/", {{"refresh", user.tokens.refresh}}));
    ASSERT_TRUE(rotated.contains("access"));
    EXPECT_NE(rotated["refresh"], user.tokens.refresh);

    // A refresh token works once: using it returns a new pair and ends the old one.
    const auto reused = post("/auth/token/refresh/", {{"refresh", user.tokens.refresh}});
    EXPECT_EQ(reused->status, 401);
    EXPECT_EQ(json(reused)["code"], "token_not_valid");
    EXPECT_EQ(json(post("/auth/token/refresh/", {{"refresh", rotated["refresh"]}}))["refresh"].is_string(),
              true);
    // Counts requests and not successes: the rotation, the refused reuse and the refresh with the
    // new token.
    EXPECT_EQ(server.refreshCount(), 3);
}

TEST_F(SignInTest, ProtectedEndpointsNeedALiveAccessToken)
{
    const SignedInUser user = server.createSignedInUser("ann@example.com");
    // No token, an unknown token and, further down, an expired one all give 401.
    EXPECT_EQ(get("/auth/me/")->status, 401);
    EXPECT_EQ(get("/auth/me/", "made-up")->status, 401);
    EXPECT_EQ(get("/auth/me/", user.tokens.access)->status, 200);

    // Ends the access tokens issued so far but leaves the refresh tokens, so the client can
    // recover without signing in again.
    server.expireAccessTokens();
    EXPECT_EQ(get("/auth/me/", user.tokens.access)->status, 401);
    const Json rotated = json(post("/auth/token/refresh/", {{"refresh", user.tokens.refresh}}));
    EXPECT_EQ(get("/auth/me/", rotated["access"].get<std::string>())->status, 200);
}

} // namespace

} // namespace tavrik::testserver::test
