#include "data/auth/google_auth.h"

#include "data/api/api_client.h"
#include "fake_browser.h"
#include "fake_timers.h"
#include "platform/http/future_support.h"
#include "platform/http/http_error.h"
#include "test_server/test_server.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTcpSocket>

using namespace tavrik;
using namespace tavrik::auth;
using test::FakeBrowser;

namespace {

constexpr auto clientId = "desktop-client.apps.example.com";
constexpr auto clientSecret = "GOUWYN-m8H9y2H3d1C8l0M1v8A2n9B1e7R8";

class GoogleAuthTest : public testing::Test {
protected:
    // The server has to run before makeAuth asks for its origin. It is given the same client id
    // and secret that makeAuth sends by default, so a test provokes a refusal just by passing
    // another secret.
    GoogleAuthTest()
    {
        server.start();
        server.setOAuthClient(clientId, clientSecret);
        server.setGoogleAccount("ann@example.com", "Ann");
    }

    // Both hosts are the test server, so the browser's visit and the token request can be
    // inspected in one place. The options keep a pointer to the fixture's timers, which outlive
    // the service because tests hold it in a local variable.
    std::unique_ptr<GoogleAuth> makeAuth(const QString& secret = QString::fromUtf8(clientSecret))
    {
        const QString origin = QString::fromStdString(server.origin());
        return std::make_unique<GoogleAuth>(
            GoogleAuth::Options{.openBrowser = browser.opener(),
                                .settings = {.authorizationHost = origin,
                                             .tokenHost = origin,
                                             .clientId = QString::fromUtf8(clientId),
                                             .clientSecret = secret},
                                .timers = &timers});
    }

    // Waits for the flow's result; its error as the caller would show it.
    template <class T>
    std::pair<std::optional<T>, QString> outcome(QFuture<std::optional<T>> future)
    {
        // A timeout is recorded as a failure here but does not stop the helper, which goes on to
        // read the future.
        EXPECT_TRUE(test::waitUntil([&] { return future.isFinished(); }));
        try {
            return {http::resultOf(future), {}};
        } catch (...) {
            // No value with an empty text is a quiet end, such as a cancelled sign-in; no value
            // with a text is a failure to show the user.
            return {std::nullopt, api::ApiClient::describe(std::current_exception())};
        }
    }

    // Connects to the port named in the redirect URI, so the browser must already have been given
    // a URL. Only a refused connection counts as closed; a live listener accepts the probe and
    // leaves a different error value.
    bool listenerClosed() const
    {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(browser.redirectUri().port()));
        // The socket reports its outcome only after it has left both the lookup and the connecting
        // state; reading the error sooner would say nothing about the port.
        test::waitUntil([&] {
            return probe.state() != QAbstractSocket::ConnectingState &&
                   probe.state() != QAbstractSocket::HostLookupState;
        });
        return probe.error() == QAbstractSocket::ConnectionRefusedError;
    }

    // Gives an empty string both when no token request was made and when the request lacks the
    // key.
    QString tokenRequestValue(const std::string& key) const
    {
        const auto request = server.lastRequest("/token");
        return request ? QString::fromStdString(request->queryValue(key).value_or("")) : QString();
    }

    testserver::TestServer server;
    test::FakeTimerFactory timers;
    FakeBrowser browser;
};

TEST_F(GoogleAuthTest, SignInGivesTheIdTokenOverOneRedirectUri)
{
    auto auth = makeAuth();
    const auto [token, error] = outcome(auth->signIn());

    ASSERT_TRUE(token.has_value()) << error.toStdString();
    EXPECT_FALSE(token->isEmpty());
    EXPECT_TRUE(listenerClosed());

    const QUrlQuery query = browser.openedQuery();
    QStringList keys;
    for (const auto& item : query.queryItems())
        keys.append(item.first);
    // The list comparison fixes the order of the parameters as well as their presence, and fails
    // on an extra one.
    EXPECT_EQ(keys, QStringList({"client_id", "redirect_uri", "response_type", "scope", "state",
                                 "code_challenge", "code_challenge_method", "prompt"}));
    EXPECT_EQ(browser.opened->path(), QStringLiteral("/o/oauth2/v2/auth"));
    EXPECT_EQ(query.queryItemValue("scope", QUrl::FullyDecoded), QStringLiteral("openid email profile"));
    EXPECT_EQ(query.queryItemValue("prompt"), QStringLiteral("select_account"));
    EXPECT_EQ(query.queryItemValue("state").size(), 22);
    // 32 bytes take 43 characters in unpadded base64url, which is the length of a SHA-256 code
    // challenge in PKCE.
    EXPECT_EQ(query.queryItemValue("code_challenge").size(), 43);

    const QString redirectUri = query.queryItemValue("redirect_uri", QUrl::FullyDecoded);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:[0-9]+$")).match(redirectUri).hasMatch());
    // OAuth requires the exchange to repeat the redirect URI of the authorization request, so the
    // port must not change between the two.
    EXPECT_EQ(tokenRequestValue("redirect_uri"), redirectUri);
    EXPECT_EQ(tokenRequestValue("code_verifier").size(), 64);
    EXPECT_EQ(tokenRequestValue("grant_type"), QStringLiteral("authorization_code"));

    const auto tokenRequest = server.lastRequest("/token");
    EXPECT_EQ(tokenRequest->header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(tokenRequest->header("Authorization"));
    EXPECT_FALSE(tokenRequest->header("Cookie"));

    // The browser may record the listener's page after the future has finished, so the page is
    // waited for separately.
    ASSERT_TRUE(test::waitUntil([&] { return browser.listenerPages.size() == 1; }));
    const FakeBrowser::Page& page = browser.listenerPages[0];
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(page.header("Connection"), "close");
    EXPECT_TRUE(page.body.contains("<h2>Signed in</h2><p>You can close this tab and return to Tavrik.</p>"));
}

TEST_F(GoogleAuthTest, CalendarAuthorisationGivesTheRefreshTokenForTheServer)
{
    auto auth = makeAuth();
    const auto [grant, error] = outcome(auth->authorizeCalendar());

    ASSERT_TRUE(grant.has_value()) << error.toStdString();
    ASSERT_TRUE(grant->contains("refresh_token"));
    const std::string refreshToken = (*grant)["refresh_token"].get<std::string>();
    // Comparing the serialized text fixes the key order and shows that nothing else from the token
    // answer, such as the access token, is passed on.
    EXPECT_EQ(grant->dump(), R"({"refresh_token":")" + refreshToken + R"(","client":"desktop"})");

    const QUrlQuery query = browser.openedQuery();
    EXPECT_EQ(query.queryItemValue("scope", QUrl::FullyDecoded),
              QStringLiteral("openid email https://www.googleapis.com/auth/calendar.events"));
    // The provider hands out a refresh token only for offline access, and asking for consent again
    // makes it do so even for a user who agreed before.
    EXPECT_EQ(query.queryItemValue("access_type"), QStringLiteral("offline"));
    EXPECT_EQ(query.queryItems().constLast().first, QStringLiteral("prompt"));
    EXPECT_EQ(query.queryItemValue("prompt"), QStringLiteral("consent"));
    EXPECT_TRUE(listenerClosed());
}

TEST_F(GoogleAuthTest, DeniedConsentShowsCancelledAndAsksForNoToken)
{
    server.setGoogleConsent(false);
    auto auth = makeAuth();
    const auto [token, error] = outcome(auth->signIn());

    EXPECT_FALSE(token.has_value());
    EXPECT_TRUE(error.isEmpty());
    // A denial comes back without a code, so there is nothing to exchange.
    EXPECT_EQ(server.requestCount("/token"), 0);
    ASSERT_TRUE(test::waitUntil([&] { return browser.listenerPages.size() == 1; }));
    EXPECT_TRUE(browser.listenerPages[0].body.contains("<h2>Sign-in cancelled</h2></body>"));
    EXPECT_TRUE(listenerClosed());
}

TEST_F(GoogleAuthTest, WaitEndsQuietlyAfterFiveMinutesWithoutARequest)
{
    using std::chrono::seconds;
    browser.mode = FakeBrowser::Mode::StaysIdle;
    auto auth = makeAuth();
    auto future = auth->signIn();

    // The favicon request arrives one second before the five minutes are over and starts them
    // anew. After another 299 s the flow is still waiting, though 598 s have passed in all; one
    // more second makes 300 since that request and ends it.
    timers.advance(seconds(299));
    EXPECT_EQ(browser.visit(browser.listenerUrl("/favicon.ico")).status, 404);
    timers.advance(seconds(299));
    // Lets queued events run first, so that an expiry already under way would show up in the next
    // check.
    test::drainEvents();
    EXPECT_FALSE(future.isFinished());

    timers.advance(seconds(1));
    const auto [token, error] = outcome(future);
    EXPECT_FALSE(token.has_value());
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(listenerClosed());
}

TEST_F(GoogleAuthTest, BrowserThatCannotOpenFailsAndFreesThePort)
{
    browser.mode = FakeBrowser::Mode::Fails;
    auto auth = makeAuth();
    const auto [token, error] = outcome(auth->signIn());

    EXPECT_FALSE(token.has_value());
    EXPECT_EQ(error, QStringLiteral("Could not open the browser"));
    EXPECT_TRUE(listenerClosed());
}

TEST_F(GoogleAuthTest, StrayAndForgedRequestsLeaveTheWaitRunning)
{
    // The browser keeps the provider's redirect without following it, which lets the test send
    // other requests to the listener first.
    browser.mode = FakeBrowser::Mode::StopsAtProvider;
    auto auth = makeAuth();
    auto future = auth->signIn();
    ASSERT_TRUE(test::waitUntil([&] { return browser.redirect.has_value(); }));

    // Only the state is replaced; the code stays the genuine one, so the state alone must be what
    // turns this request down.
    QUrlQuery forged(*browser.redirect);
    forged.removeAllQueryItems(QStringLiteral("state"));
    forged.addQueryItem(QStringLiteral("state"), QStringLiteral("forged"));
    QUrl forgedUrl = *browser.redirect;
    forgedUrl.setQuery(forged);

    EXPECT_EQ(browser.visit(browser.listenerUrl("/favicon.ico")).status, 404);
    const FakeBrowser::Page forgedPage = browser.visit(forgedUrl);
    EXPECT_TRUE(forgedPage.body.contains("<h2>Sign-in cancelled</h2></body>"));
    // The page must not repeat text taken from the request.
    EXPECT_FALSE(forgedPage.body.contains("forged"));
    EXPECT_TRUE(browser.visit(browser.listenerUrl("/?state=forged&error=access_denied"))
                    .body.contains("Sign-in cancelled"));
    test::drainEvents();
    EXPECT_FALSE(future.isFinished());
    EXPECT_EQ(server.requestCount("/token"), 0);

    // The genuine redirect still completes the flow after the three requests before it.
    EXPECT_TRUE(browser.visit(*browser.redirect).body.contains("<h2>Signed in</h2>"));
    const auto [token, error] = outcome(future);
    EXPECT_TRUE(token.has_value()) << error.toStdString();
    EXPECT_TRUE(listenerClosed());
}

TEST_F(GoogleAuthTest, RefusedExchangeReachesTheCaller)
{
    auto auth = makeAuth(QStringLiteral("GOCSPX-wrong"));
    auto future = auth->signIn();
    // resultOf is called directly below, without the wait that outcome brings, so the future has
    // to be finished first.
    EXPECT_TRUE(test::waitUntil([&] { return future.isFinished(); }));
    EXPECT_THROW(http::resultOf(future), http::HttpError);
    EXPECT_EQ(outcome(future).second, QStringLiteral("invalid_client"));
    EXPECT_TRUE(listenerClosed());
}

TEST_F(GoogleAuthTest, TokenAnswersWithoutTheWantedTokenGiveNothing)
{
    auto auth = makeAuth();
    // This answer has no id token, which sign-in needs; the next one has no refresh token, which
    // the calendar flow needs. Each is served once, so the second flow on the same service gets
    // its own answer.
    server.respondWith(200, {{"access_token", "a"}, {"refresh_token", "r"}},
                       {.pathPrefix = "/token", .times = 1});
    EXPECT_EQ(outcome(auth->signIn()), std::pair(std::optional<QString>(), QString()));

    server.respondWith(200, {{"access_token", "a"}, {"id_token", "i"}}, {.pathPrefix = "/token", .times = 1});
    const auto [grant, error] = outcome(auth->authorizeCalendar());
    EXPECT_FALSE(grant.has_value());
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(GoogleAuthTest, MalformedTokenAnswerIsAnError)
{
    auto auth = makeAuth();
    // An HTML page in place of JSON is reported as an error, unlike a well-formed answer that
    // merely lacks the token.
    server.respondWithHtml({.pathPrefix = "/token"});
    const auto [token, error] = outcome(auth->signIn());
    EXPECT_FALSE(token.has_value());
    EXPECT_EQ(error, QStringLiteral("Unexpected answer from the sign-in service."));
}

TEST_F(GoogleAuthTest, DestroyingTheServiceMidFlowFreesThePort)
{
    browser.mode = FakeBrowser::Mode::StaysIdle;
    auto auth = makeAuth();
    auto future = auth->signIn();
    // Shows that the port was open before the service goes, so the refusal afterwards is due to
    // its destruction.
    ASSERT_FALSE(listenerClosed());
    auth.reset();
    EXPECT_TRUE(listenerClosed());
    // A caller still holding the future sees it cancelled rather than left pending.
    EXPECT_TRUE(future.isCanceled());
}

TEST_F(GoogleAuthTest, IdentityProviderOverPlainHttpIsRefusedBeforeTheBrowserOpens)
{
    // The token host uses https, which leaves the authorization host as the one with the wrong
    // scheme.
    auto auth = std::make_unique<GoogleAuth>(
        GoogleAuth::Options{.openBrowser = browser.opener(),
                            .settings = {.authorizationHost = QStringLiteral("http://accounts.example.com"),
                                         .tokenHost = QStringLiteral("https://oauth2.example.com")},
                            .timers = &timers});
    const auto [token, error] = outcome(auth->signIn());
    EXPECT_TRUE(error.contains(QStringLiteral("https"))) << error.toStdString();
    EXPECT_FALSE(browser.opened.has_value());
}

} // namespace
