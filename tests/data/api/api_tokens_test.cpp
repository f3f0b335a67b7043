/*
 * Checks how the client loads, sends, refreshes, stores and drops its access and refresh tokens.
 * Most tests sign in with an access token the server rejects, make a call, and then compare three
 * views of the outcome: the requests the server recorded, the log and content of the secure store,
 * and the client's own state. AuthServer holds the pair the server currently accepts, so client
 * and server can be moved out of step on purpose. Tests that depend on timing hold a server
 * handler until enough requests have arrived or until the test releases it, rather than relying on
 * delays.
 */
#include "api_test_fixture.h"
#include "auth_server.h"
#include "failures.h"

#include <QSignalSpy>

#include <atomic>

using namespace tavrik;
using namespace std::chrono_literals;
using http::HttpError;

namespace {

class ApiTokensTest : public ApiTestBase {
protected:
    ApiTokensTest()
    {
        // The server accepts access-0 and refresh-0, while signInExpired() gives the client
        // "expired" with refresh-0. The first call therefore meets a 401, yet its refresh is
        // accepted and yields access-1 and refresh-1.
        auth.setTokens("access-0", "refresh-0");
        // Refuses whatever token it is given, so a test can meet a 401 that a successful refresh
        // does not cure.
        server.on("GET", "/api/v1/org/", [](const auto&, auto& response) {
            test::LocalHttpServer::reply(response, 401, {{"detail", "Not allowed"}});
        });
    }

    // Signs in with an access token the server no longer accepts, so the next call meets a 401.
    void signInExpired() { signIn(QStringLiteral("expired"), QStringLiteral("refresh-0")); }

    // Counts first attempts and repeats alike, so a call that is refused and then repeated adds
    // two.
    int requestsToMe() const { return server.countOf("/api/v1/auth/me/"); }

    // The server is a base class member and so is already built when AuthServer registers its
    // routes on it.
    AuthServer auth{server};
};

TEST_F(ApiTokensTest, LoadsAndForgetsThePairInKeyOrder)
{
    // Entries set directly do not show up in the log, so the log expected below holds only the
    // client's own reads.
    store.set(QStringLiteral("access"), QStringLiteral("a"));
    store.set(QStringLiteral("refresh"), QStringLiteral("r"));
    test::await(client().loadTokens());
    EXPECT_TRUE(client().isSignedIn());
    EXPECT_EQ(store.log(), QStringList({"read access", "read refresh"}));

    store.clearLog();
    QFuture<void> done = client().logout();
    // Checked before the future is awaited: the client must count as signed out at once, not only
    // when the store has removed the entries.
    EXPECT_FALSE(client().isSignedIn());
    test::await(done);
    EXPECT_EQ(store.log(), QStringList({"remove access", "remove refresh"}));
    EXPECT_FALSE(stored("access"));
    EXPECT_FALSE(stored("refresh"));
}

TEST_F(ApiTokensTest, OnlyAHeldRefreshTokenCountsAsSignedIn)
{
    // An access token alone cannot be renewed, so it does not make a session.
    store.set(QStringLiteral("access"), QStringLiteral("a"));
    test::await(client().loadTokens());
    EXPECT_FALSE(client().isSignedIn());

    // An entry that exists but holds no text must count the same as a missing one.
    store.set(QStringLiteral("refresh"), QString());
    test::await(client().loadTokens());
    EXPECT_FALSE(client().isSignedIn());
}

TEST_F(ApiTokensTest, SendsTheBearerOnlyToTheApiOrigin)
{
    // A second server on a port of its own, hence another origin. It answers 401 to every GET, so
    // a client that took this for a refusal of its own token would show up in the refresh count.
    test::LocalHttpServer other;
    other.on("GET", "/.*", [](const auto&, auto& response) {
        test::LocalHttpServer::reply(response, 401, {{"detail", "no"}});
    });
    other.start();
    server.on("GET", "/files/.*",
              [](const auto&, auto& response) { response.set_content("bytes", "audio/mpeg"); });
    client();
    // Makes the client's token the valid one, so me() succeeds at the first attempt and a refresh
    // counted below could only come from the foreign downloads.
    auth.setTokens("live", "refresh-0");
    signIn(QStringLiteral("live"), QStringLiteral("refresh-0"));

    test::await(client().me());
    test::await(client().download(server.origin() + QStringLiteral("/files/a.mp3")));
    EXPECT_NE(test::failureOf(client().download(other.origin() + QStringLiteral("/x.mp3"))), nullptr);
    const QString sameHostByName = QStringLiteral("http://localhost:%1/y.mp3").arg(server.port());
    EXPECT_NE(test::failureOf(client().download(sameHostByName)), nullptr);

    EXPECT_EQ(server.requestsTo("/api/v1/auth/me/").at(0).header("Authorization"), "Bearer live");
    EXPECT_EQ(server.requestsTo("/files/a.mp3").at(0).header("Authorization"), "Bearer live");
    // Guards the at(0) below, and also shows that the refused download was not repeated.
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_FALSE(other.requests().at(0).hasHeader("Authorization"));
    // A 401 from another origin is not the API refusing the token.
    EXPECT_EQ(auth.refreshCount(), 0);
}

TEST_F(ApiTokensTest, WithoutATokenRequestsGoOutBare)
{
    // Nothing was loaded or signed in, so the client holds no pair. The 401 must go straight to
    // the caller.
    EXPECT_NE(test::failureOf(client().me()), nullptr);
    EXPECT_FALSE(server.requestsTo("/api/v1/auth/me/").at(0).hasHeader("Authorization"));
    EXPECT_EQ(auth.refreshCount(), 0);
}

TEST_F(ApiTokensTest, A401RefreshesOnceAndRepeatsTheRequestOnce)
{
    signInExpired();

    // AuthServer sends id 7 only for an accepted token and 0 is the fallback for a missing field,
    // so 7 proves that the repeated request got through.
    EXPECT_EQ(test::await(client().me()).value("id", 0), 7);

    const auto refreshes = server.requestsTo("/api/v1/auth/token/refresh/");
    ASSERT_EQ(refreshes.size(), 1u);
    // The refresh token travels in the body; the expired access token must not go along as a
    // bearer.
    EXPECT_FALSE(refreshes[0].hasHeader("Authorization"));
    EXPECT_EQ(refreshes[0].json(), Json({{"refresh", "refresh-0"}}));
    const auto calls = server.requestsTo("/api/v1/auth/me/");
    // The first request carries the expired token, the second the one from AuthServer's first
    // rotation.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].header("Authorization"), "Bearer expired");
    EXPECT_EQ(calls[1].header("Authorization"), "Bearer access-1");
    EXPECT_EQ(stored("access"), QStringLiteral("access-1"));
    EXPECT_EQ(stored("refresh"), QStringLiteral("refresh-1"));
    // signIn() cleared the log, so both reads belong to the handling of the 401: the client looks
    // in the store for a newer pair before it refreshes, and writes the new pair afterwards.
    EXPECT_EQ(store.log(), QStringList({"read access", "read refresh", "write access", "write refresh"}));
}

TEST_F(ApiTokensTest, A401OnTheRepeatedRequestReachesTheCaller)
{
    signInExpired();

    const auto error = test::errorOf<HttpError>(client().org());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 401);
    // One refused request, one refresh, one refused repeat, and then the client stops. Without
    // that limit a route that refuses every token would loop.
    EXPECT_EQ(server.countOf("/api/v1/org/"), 2);
    EXPECT_EQ(auth.refreshCount(), 1);
    // The refresh itself succeeded, so a second 401 is no reason to end the session.
    EXPECT_TRUE(client().isSignedIn());
}

TEST_F(ApiTokensTest, ManyRefusedRequestsShareOneRefresh)
{
    signInExpired();
    // Holds the refresh until all five calls have reached the server with the old token. A call
    // that came later could go out with the new token and never be refused, which would make the
    // counts below vary.
    auth.onRefresh = [this] { server.waitForCount("/api/v1/auth/me/", 5); };

    std::vector<QFuture<Json>> calls;
    for (int i = 0; i < 5; ++i)
        calls.push_back(client().me());
    for (auto& call : calls)
        EXPECT_EQ(test::await(call).value("id", 0), 7);

    EXPECT_EQ(auth.refreshCount(), 1);
    // Five refused requests plus five repeats.
    EXPECT_EQ(requestsToMe(), 10);
    EXPECT_EQ(store.log().count(QStringLiteral("write refresh")), 1);
}

TEST_F(ApiTokensTest, ARefusedRefreshSignsOutOnceAndPassesTheFirstErrorOn)
{
    signInExpired();
    auth.behaviour = AuthServer::Refresh::Refuse;
    // All three calls must be under way before the refusal is answered, so that they share one
    // refresh and one sign-out.
    auth.onRefresh = [this] { server.waitForCount("/api/v1/auth/me/", 3); };

    std::vector<QFuture<Json>> calls;
    for (int i = 0; i < 3; ++i)
        calls.push_back(client().me());
    for (auto& call : calls) {
        const auto error = test::errorOf<HttpError>(call);
        ASSERT_TRUE(error);
        // The text comes from the 401 of me(), not from the refresh endpoint, whose refusal reads
        // "Token is invalid or expired".
        EXPECT_EQ(api::ApiClient::describe(*error), QStringLiteral("Token expired"));
    }

    EXPECT_EQ(auth.refreshCount(), 1);
    EXPECT_FALSE(client().isSignedIn());
    EXPECT_FALSE(stored("access"));
    EXPECT_FALSE(stored("refresh"));
    // Three calls were waiting on the refused refresh, yet the store is emptied once.
    EXPECT_EQ(store.log().count(QStringLiteral("remove refresh")), 1);

    // Signed out: the next call carries no bearer and does not try to refresh.
    EXPECT_NE(test::failureOf(client().me()), nullptr);
    EXPECT_FALSE(server.requestsTo("/api/v1/auth/me/").back().hasHeader("Authorization"));
    EXPECT_EQ(auth.refreshCount(), 1);
}

TEST_F(ApiTokensTest, ARefreshThatFailsOtherwiseKeepsTheSession)
{
    // Fail answers 503 and Garble answers 200 with an HTML body. Neither says that the refresh
    // token is bad, so neither may cost the user the session.
    for (const auto behaviour : {AuthServer::Refresh::Fail, AuthServer::Refresh::Garble}) {
        auth.behaviour = behaviour;
        // Neither answer rotates the server's pair, so the same sign-in works for both passes.
        signInExpired();

        const auto error = test::errorOf<HttpError>(client().me());
        ASSERT_TRUE(error);
        // The caller gets the 401 of its own request, not the 503 or the parsing trouble of the
        // refresh.
        EXPECT_EQ(error->status(), 401);
        EXPECT_TRUE(client().isSignedIn());
        EXPECT_EQ(stored("access"), QStringLiteral("expired"));
        EXPECT_EQ(stored("refresh"), QStringLiteral("refresh-0"));
    }
}

TEST_F(ApiTokensTest, ARefreshAnswerWithoutARefreshTokenKeepsAndStoresTheOldOne)
{
    auth.behaviour = AuthServer::Refresh::KeepRefreshToken;
    signInExpired();

    test::await(client().me());
    EXPECT_EQ(stored("access"), QStringLiteral("access-1"));
    EXPECT_EQ(stored("refresh"), QStringLiteral("refresh-0"));
    // The stored value is the same with or without a write, so only the log can show that the old
    // refresh token was written again.
    EXPECT_TRUE(store.log().contains(QStringLiteral("write refresh")));
}

TEST_F(ApiTokensTest, APairRotatedByAnotherWindowIsUsedWithoutARefresh)
{
    signInExpired();
    // The server and the store move on to a new pair while the client still holds "expired" and
    // refresh-0. After the 401 it must find the newer pair in the store; refreshing with refresh-0
    // would be refused.
    auth.setTokens("rotated-elsewhere", "refresh-9");
    store.set(QStringLiteral("access"), QStringLiteral("rotated-elsewhere"));
    store.set(QStringLiteral("refresh"), QStringLiteral("refresh-9"));

    test::await(client().me());
    EXPECT_EQ(auth.refreshCount(), 0);
    EXPECT_EQ(server.requestsTo("/api/v1/auth/me/").back().header("Authorization"),
              "Bearer rotated-elsewhere");
}

TEST_F(ApiTokensTest, ASecretServiceThatLostThePairSignsNoOneOut)
{
    signInExpired();
    // Empties the store while the client still holds its pair in memory. Missing entries must not
    // be read as a sign-out.
    store.loseEntries();

    EXPECT_EQ(test::await(client().me()).value("id", 0), 7);
    const auto refreshes = server.requestsTo("/api/v1/auth/token/refresh/");
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].json(), Json({{"refresh", "refresh-0"}})) << "the pair held here refreshes";
    EXPECT_TRUE(client().isSignedIn());
    EXPECT_EQ(stored("access"), QStringLiteral("access-1")) << "and the new pair is written back";
    EXPECT_EQ(stored("refresh"), QStringLiteral("refresh-1"));
    EXPECT_TRUE(client().isSignInKept());
}

TEST_F(ApiTokensTest, ASecretServiceOutOfReachKeepsTheSignInHereAndSaysSo)
{
    for (const auto outage :
         {test::MemorySecureStore::Outage::unreachable, test::MemorySecureStore::Outage::locked}) {
        SCOPED_TRACE(int(outage));
        // The first pass rotated the server's pair, so it is set back to the one that
        // signInExpired() relies on.
        auth.setTokens("access-0", "refresh-0");
        store.setOutage(test::MemorySecureStore::Outage::none);
        signInExpired();
        // Created after the sign-in, so it counts only the changes from here on: one when the pair
        // cannot be written, a second when it finally is.
        QSignalSpy told(&client(), &api::ApiClient::signInKeptChanged);
        store.setOutage(outage);

        EXPECT_EQ(test::await(client().me()).value("id", 0), 7);
        EXPECT_TRUE(client().isSignedIn());
        EXPECT_FALSE(client().isSignInKept());
        EXPECT_EQ(told.size(), 1);

        // Writing it again while the service still cannot take it changes nothing.
        test::await(client().keepSignIn());
        EXPECT_FALSE(client().isSignInKept());

        store.setOutage(test::MemorySecureStore::Outage::none);
        test::await(client().keepSignIn());
        EXPECT_TRUE(client().isSignInKept());
        EXPECT_EQ(told.size(), 2);
        // AuthServer's rotation counter runs on between passes, giving access-1 in the first and
        // access-2 in the second. The bearer is therefore compared with the stored token instead
        // of a fixed one.
        EXPECT_EQ(server.requestsTo("/api/v1/auth/me/").back().header("Authorization"),
                  "Bearer " + stored("access").value_or(QString()).toStdString());
        EXPECT_NE(stored("refresh"), QStringLiteral("refresh-0"));
    }
}

TEST_F(ApiTokensTest, APairThatCouldNotBeWrittenRefreshesItselfRatherThanTheOlderStoredOne)
{
    signInExpired();
    // The refresh succeeds but its result cannot be written, so access-1 and refresh-1 exist only
    // in the client's memory while the store keeps the older pair.
    store.setOutage(test::MemorySecureStore::Outage::locked);
    test::await(client().me());
    ASSERT_FALSE(client().isSignInKept());
    store.setOutage(test::MemorySecureStore::Outage::none);
    // The service still holds the pair before the refresh; the server lets the new access token expire.
    ASSERT_EQ(stored("refresh"), QStringLiteral("refresh-0"));
    // Now access-1 is refused, and refresh-0 from the store would be refused as well. Only the
    // refresh token held in memory can still renew the session.
    auth.setTokens("expired-too", "refresh-1");

    EXPECT_EQ(test::await(client().me()).value("id", 0), 7);
    EXPECT_EQ(server.requestsTo("/api/v1/auth/token/refresh/").back().json(),
              Json({{"refresh", "refresh-1"}}));
    EXPECT_TRUE(client().isSignedIn());
    EXPECT_TRUE(client().isSignInKept()) << "the refreshed pair is written once the service takes it";
    // This is the server's second rotation, hence the number 2.
    EXPECT_EQ(stored("refresh"), QStringLiteral("refresh-2"));
}

TEST_F(ApiTokensTest, ASignInIsNotRefusedForASecretServiceThatCannotKeepIt)
{
    server.on("POST", "/api/v1/auth/email/verify/", [](const auto&, auto& response) {
        test::LocalHttpServer::reply(response, 200, {{"access", "a"}, {"refresh", "r"}, {"created", false}});
    });
    client();
    store.setOutage(test::MemorySecureStore::Outage::unreachable);

    // The false expected here is the "created" flag of the answer, not a sign that the sign-in
    // failed.
    EXPECT_FALSE(
        test::await(client().verifyEmailCode(QStringLiteral("a@example.com"), QStringLiteral("123456"))));
    EXPECT_TRUE(client().isSignedIn());
    EXPECT_FALSE(client().isSignInKept());
}

// Another window that signs out marks the store the windows share; the client is told through the check.
class SignedOutElsewhereTest : public ApiTokensTest {
protected:
    // The check reads the flag each time it is asked, so a test can sign the user out at any
    // moment by setting it.
    void watchTheStore()
    {
        client().setSignedOutElsewhere([this] { return QtFuture::makeReadyFuture(signedOut.load()); });
    }
    // Atomic because a test may set it from the server's thread, through onRefresh, while the
    // client's check reads it elsewhere.
    std::atomic<bool> signedOut = false;
};

TEST_F(SignedOutElsewhereTest, ASignOutMarkedInTheSharedStoreIsFollowedWithoutARefresh)
{
    signInExpired();
    watchTheStore();
    // Set before the call, so the check made after the 401 already reports the sign-out and no
    // refresh token is spent.
    signedOut = true;

    EXPECT_NE(test::failureOf(client().me()), nullptr);
    EXPECT_EQ(auth.refreshCount(), 0);
    EXPECT_FALSE(client().isSignedIn());
    EXPECT_EQ(store.log(), QStringList({"read access", "read refresh"}))
        << "secure storage is the signing-out window's to empty, and may hold a new sign-in already";
}

TEST_F(SignedOutElsewhereTest, ASignOutWhileTheRefreshIsOnItsWayIsNotUndoneByItsPair)
{
    signInExpired();
    watchTheStore();
    // Starts from an empty store, so an entry found at the end could only have been written from
    // the refresh answer.
    store.loseEntries();
    // The flag changes after the refresh was sent. A check made only before sending would miss it,
    // so the client has to ask again before it adopts the new pair.
    auth.onRefresh = [this] { signedOut = true; };

    EXPECT_NE(test::failureOf(client().me()), nullptr);
    EXPECT_EQ(auth.refreshCount(), 1);
    EXPECT_FALSE(client().isSignedIn());
    EXPECT_FALSE(stored("access"));
    EXPECT_FALSE(stored("refresh"));
}

TEST_F(SignedOutElsewhereTest, AStoreThatCannotTellLeavesTheSignInAsItIs)
{
    signInExpired();
    // The check itself fails, which is different from answering true. The client must carry on as
    // if no sign-out were known and refresh as usual.
    client().setSignedOutElsewhere([] {
        return QtFuture::makeExceptionalFuture<bool>(std::make_exception_ptr(std::runtime_error("disk I/O")));
    });

    EXPECT_EQ(test::await(client().me()).value("id", 0), 7);
    EXPECT_TRUE(client().isSignedIn());
}

TEST_F(ApiTokensTest, ARefusalCausedByAnotherWindowsRotationKeepsItsPair)
{
    signInExpired();
    // While this refresh is on its way, another window rotates the pair; the server then refuses ours.
    auth.onRefresh = [this] {
        // Runs before AuthServer compares tokens, so refresh-0 is already outdated when it is
        // looked at and the answer is a 401, although the behaviour is still Rotate.
        auth.setTokens("their-access", "their-refresh");
        store.set(QStringLiteral("access"), QStringLiteral("their-access"));
        store.set(QStringLiteral("refresh"), QStringLiteral("their-refresh"));
    };

    EXPECT_EQ(test::await(client().me()).value("id", 0), 7);
    EXPECT_TRUE(client().isSignedIn());
    // A refused refresh normally empties the store. Here the store holds a different pair from the
    // one that was refused, so it must be kept and used for the repeat.
    EXPECT_EQ(stored("refresh"), QStringLiteral("their-refresh"));
    EXPECT_EQ(server.requestsTo("/api/v1/auth/me/").back().header("Authorization"), "Bearer their-access");
}

TEST_F(ApiTokensTest, ASignOutDuringARefreshIsNotUndoneByItsAnswer)
{
    signInExpired();
    auth.onRefresh = [this] { server.waitForRelease(); };

    QFuture<Json> call = client().me();
    // The request is counted when it arrives, so the count reaches 1 while the handler is still
    // held. Signing out earlier might leave no refresh to interrupt.
    ASSERT_TRUE(test::waitUntil([&] { return auth.refreshCount() == 1; }));
    test::await(client().logout());
    // Only now does the server answer, with a valid new pair that must be dropped because the
    // session it belongs to has ended.
    server.release();

    EXPECT_NE(test::failureOf(call), nullptr);
    EXPECT_FALSE(client().isSignedIn());
    EXPECT_FALSE(stored("access"));
    EXPECT_FALSE(stored("refresh"));
}

TEST_F(ApiTokensTest, NoRefreshWithoutARefreshToken)
{
    // Only the access token is stored, so there is nothing to refresh with and the 401 goes to the
    // caller as it is.
    store.set(QStringLiteral("access"), QStringLiteral("expired"));
    test::await(client().loadTokens());

    const auto error = test::errorOf<HttpError>(client().me());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 401);
    EXPECT_EQ(auth.refreshCount(), 0);
}

// A call whose 401 arrives only after the user signed out and signed in again as someone else.
class EndedSessionTest : public ApiTokensTest {
protected:
    EndedSessionTest()
    {
        // Holds its answer until release(), which lets a test change the user while the request is
        // pending.
        server.on("GET", "/api/v1/people/", [this](const auto&, auto& response) {
            server.waitForRelease();
            test::LocalHttpServer::reply(response, 401, {{"detail", "Token expired"}});
        });
        server.on("POST", "/api/v1/auth/email/verify/", [](const auto&, auto& response) {
            test::LocalHttpServer::reply(response, 200, {{"access", "theirs"}, {"refresh", "their-refresh"}});
        });
    }

    // Returns void because the ASSERT macros leave a function with a plain return. They end only
    // this helper, so it is the last step of each test that calls it.
    void expectFailedWithoutRepeat()
    {
        QFuture<std::vector<Json>> call = client().people();
        // The request must have reached the server before the sign-out, or it would not belong to
        // the earlier session.
        ASSERT_TRUE(test::waitUntil([&] { return server.countOf("/api/v1/people/") == 1; }));
        test::await(client().logout());
        test::await(client().verifyEmailCode(QStringLiteral("b@example.com"), QStringLiteral("123456")));
        // The 401 arrives when the client already holds the next user's pair.
        server.release();

        const auto error = test::errorOf<HttpError>(call);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status(), 401);
        // A repeat would send the earlier user's request with the next user's token, so it must
        // stay at one, and the new pair must not be spent on a refresh either.
        EXPECT_EQ(server.countOf("/api/v1/people/"), 1);
        EXPECT_EQ(auth.refreshCount(), 0);
        EXPECT_TRUE(client().isSignedIn());
        EXPECT_EQ(stored("refresh"), QStringLiteral("their-refresh"));
    }
};

TEST_F(EndedSessionTest, ARequestOfTheEarlierUserFails)
{
    signInExpired();
    expectFailedWithoutRepeat();
}

TEST_F(EndedSessionTest, ARequestSentWhileSignedOutFails)
{
    // Starts the server without loading a pair, so the request goes out with no bearer. The later
    // sign-in must not lend it one.
    client();
    expectFailedWithoutRepeat();
}

} // namespace
