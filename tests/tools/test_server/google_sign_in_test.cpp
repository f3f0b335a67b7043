#include "server_fixture.h"

#include "test_server/crypto.h"

namespace tavrik::testserver::test {

namespace {

class GoogleSignInTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // authorise() and exchange() send these same values, so they must be changed together.
        server.setOAuthClient("desktop-client", "GOCSPX-secret");
        server.setGoogleAccount("gina@example.com", "Gina");
    }

    // Runs the browser's part: the authorisation request, answered with a redirect to the listener.
    std::string authorise(const std::string& redirectUri, const std::string& scope, bool offline = false)
    {
        // The challenge is the base64url form of the verifier's SHA-256. The verifier itself is
        // first sent in exchange(), which ties the two requests to one client.
        const httplib::Params query = {{"client_id", "desktop-client"},
                                       {"redirect_uri", redirectUri},
                                       {"response_type", "code"},
                                       {"scope", scope},
                                       {"state", "state-123"},
                                       {"code_challenge", base64Url(sha256(verifier))},
                                       {"code_challenge_method", "S256"},
                                       {"access_type", offline ? "offline" : ""}};
        const auto answer = client->Get("/o/oauth2/v2/auth", query, {});
        // The client doesn't follow redirects by default, so the Location header can be read here.
        // A lost answer or a status other than 302 becomes an empty string, which the refusal
        // tests compare with.
        return answer && answer->status == 302 ? answer->get_header_value("Location") : std::string();
    }

    // Returns what stands between "code=" and the next "&" or the end: both "?state=s&code=abc"
    // and "?code=abc&scope=x" give "abc". With no "&" left, the length is larger than the string
    // and substr() stops at its end. The location must contain a code.
    static std::string codeIn(const std::string& location)
    {
        const auto start = location.find("code=") + 5;
        return location.substr(start, location.find('&', start) - start);
    }

    // Returns the body whatever the status, so callers can read either the tokens or the "error"
    // field. The default redirect is the one that most callers authorised with.
    Json exchange(const std::string& code, const std::string& codeVerifier,
                  const std::string& redirectUri = "http://127.0.0.1:5555")
    {
        return json(client->Post("/token", httplib::Params{{"client_id", "desktop-client"},
                                                           {"client_secret", "GOCSPX-secret"},
                                                           {"code", code},
                                                           {"code_verifier", codeVerifier},
                                                           {"grant_type", "authorization_code"},
                                                           {"redirect_uri", redirectUri}}));
    }

    // New for each test, since GoogleTest builds a fixture object per test, and the same within
    // it, so authorise() and exchange() match by default.
    const std::string verifier = randomToken(48);
};

TEST_F(GoogleSignInTest, TheCodeBecomesAnIdTokenThatSignsTheUserIn)
{
    const std::string location = authorise("http://127.0.0.1:5555", "openid email profile");
    // The state comes back unchanged, by which a client recognises the answer to its own request.
    ASSERT_TRUE(location.starts_with("http://127.0.0.1:5555?state=state-123&code=")) << location;

    const Json tokens = exchange(codeIn(location), verifier);
    ASSERT_TRUE(tokens["id_token"].is_string()) << tokens.dump();
    // Offline access was not asked for, so no refresh token is given.
    EXPECT_FALSE(tokens.contains("refresh_token"));
    // The code has been used by now, yet the error names the client: a missing client id is
    // noticed before the code is looked at.
    EXPECT_EQ(json(client->Post("/token", httplib::Params{{"code", codeIn(location)},
                                                          {"grant_type", "authorization_code"}}))["error"],
              "invalid_client");

    const Json signedIn = json(
        post("/auth/google/", {{"id_token", tokens["id_token"]}, {"timezone", "UTC"}, {"tz_offset", 0}}));
    // The first sign-in with this Google account creates the user, whose name comes from
    // setGoogleAccount().
    EXPECT_EQ(signedIn["created"], true);
    EXPECT_EQ(json(get("/auth/me/", signedIn["access"].get<std::string>()))["name"], "Gina");
    // One extra character at the end is enough for the token to be refused.
    EXPECT_EQ(post("/auth/google/", {{"id_token", tokens["id_token"].get<std::string>() + "x"}})->status,
              400);
}

TEST_F(GoogleSignInTest, TheExchangeChecksVerifierRedirectAndSingleUse)
{
    const std::string wrongVerifier = codeIn(authorise("http://127.0.0.1:5555", "openid"));
    EXPECT_EQ(exchange(wrongVerifier, randomToken(48))["error"], "invalid_grant");
    // The right verifier comes too late: the failed try has already used up the code.
    EXPECT_EQ(exchange(wrongVerifier, verifier)["error"], "invalid_grant");

    // Needs a fresh code, or the used one would fail for the wrong reason.
    const std::string otherRedirect = codeIn(authorise("http://127.0.0.1:5555", "openid"));
    EXPECT_EQ(exchange(otherRedirect, verifier, "http://127.0.0.1:6666")["error"], "redirect_uri_mismatch");
}

TEST_F(GoogleSignInTest, OnlyLoopbackRedirectsGetACodeAndARefusalCarriesTheState)
{
    EXPECT_EQ(authorise("https://evil.example/cb", "openid"), "");
    // Begins with the loopback address but is another host, so comparing the start of the string
    // would not be enough.
    EXPECT_EQ(authorise("http://127.0.0.1.evil.example:80", "openid"), "");

    // A refused consent still redirects to the listener, with an error in place of the code, so a
    // waiting client learns of it.
    server.setGoogleConsent(false);
    EXPECT_EQ(authorise("http://127.0.0.1:5555", "openid"),
              "http://127.0.0.1:5555?error=access_denied&state=state-123");
}

TEST_F(GoogleSignInTest, OfflineAccessGivesARefreshTokenThatConnectsTheCalendar)
{
    // The application's user and the Google account are separate: Ann connects a token that was
    // granted by Gina.
    const SignedInUser ann = server.createSignedInUser("ann@example.com");
    const Json tokens =
        exchange(codeIn(authorise("http://127.0.0.1:5555", "openid email calendar", true)), verifier);
    ASSERT_TRUE(tokens["refresh_token"].is_string());

    // A refresh token that the server did not issue can't connect a calendar.
    EXPECT_EQ(post("/integrations/gcal/connect/", {{"refresh_token", "made-up"}, {"client", "desktop"}},
                   ann.tokens.access)
                  ->status,
              400);
    const Json status =
        json(post("/integrations/gcal/connect/",
                  {{"refresh_token", tokens["refresh_token"]}, {"client", "desktop"}}, ann.tokens.access));
    EXPECT_EQ(status["connected"], true);
    // Connecting doesn't sync by itself. The sync request below sets the time, even though it
    // pulls 0 events.
    EXPECT_EQ(status["last_sync_at"], nullptr);
    EXPECT_EQ(json(post("/integrations/gcal/sync/", Json::object(), ann.tokens.access))["pulled"], 0);
    EXPECT_TRUE(json(get("/integrations/gcal/", ann.tokens.access))["last_sync_at"].is_string());
}

} // namespace

} // namespace tavrik::testserver::test
