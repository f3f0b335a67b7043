/*
 * Drives a real ApiClient against a local server that speaks the same protocol, and checks both
 * ends: what the client returns and leaves in the secure store, and what the server received. A
 * test puts a session in the store or goes through the e-mail sign-in, arranges a fault such as
 * expired tokens or a dropped connection, then waits for the client's future. Refreshing is never
 * asked for directly: it happens inside an ordinary call whose access token has expired. The
 * fixture is made anew for each test, so tokens, faults and request counts do not carry over.
 */
#include "async.h"
#include "failures.h"
#include "memory_secure_store.h"

#include "data/api/api_client.h"
#include "test_server/test_server.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavrik;
using api::ApiClient;
using http::HttpError;

namespace {

// The client against the local protocol server, through sign-in, refresh, sync and media.
class ApiAgainstServerTest : public testing::Test {
protected:
    void SetUp() override { server.start(); }

    // Built on first use, because the options need the origin of the server that SetUp starts.
    // Later calls return the same client, so a session loaded in one step is still there in the
    // next.
    ApiClient& client()
    {
        if (!m_client) {
            m_client = std::make_unique<ApiClient>(ApiClient::Options{
                .serverUrl = QString::fromStdString(server.origin()), .secureStore = &store});
        }
        return *m_client;
    }

    // Skips the login exchange: the server makes the user and its tokens, the pair goes into the
    // store under the keys the client uses, and loadTokens brings it into the client. The store
    // has to be filled before loadTokens reads it. Returns the server's id of the user, for
    // seeding rows that belong to them.
    qint64 signInAs(const std::string& email)
    {
        const auto user = server.createSignedInUser(email, "Ann");
        store.set(QStringLiteral("access"), QString::fromStdString(user.tokens.access));
        store.set(QStringLiteral("refresh"), QString::fromStdString(user.tokens.refresh));
        test::await(client().loadTokens());
        return user.id;
    }

    // An empty optional means the key is not there at all, which is what the tests expect after a
    // sign-out.
    std::optional<QString> stored(const char* key) const { return store.value(QString::fromLatin1(key)); }

    testserver::TestServer server;
    test::MemorySecureStore store;

private:
    // Declared last and so destroyed first: the client holds a plain pointer to the store above.
    std::unique_ptr<ApiClient> m_client;
};

TEST_F(ApiAgainstServerTest, SignsInWithTheEmailedCodeAndReadsTheProfile)
{
    // The spaces and capitals are deliberate: the answer must carry the tidied address, and the
    // code is verified with that form below. 240 is Dubai's offset from UTC in minutes.
    const Json started = test::await(
        client().startEmailLogin(QStringLiteral(" Ann@Example.COM "), QStringLiteral("Asia/Dubai"), 240));
    EXPECT_EQ(started.value("email", ""), "ann@example.com");
    const QString session = QString::fromStdString(started.value("session", ""));
    // Asking before the code has been entered answers "pending" and must not sign anyone in.
    EXPECT_EQ(test::await(client().emailLoginStatus(session)), QStringLiteral("pending"));
    EXPECT_FALSE(client().isSignedIn());

    EXPECT_TRUE(test::await(client().verifyEmailCode(QStringLiteral("ann@example.com"),
                                                     QString::fromStdString(server.lastEmailCode()))));
    EXPECT_TRUE(client().isSignedIn());
    EXPECT_TRUE(stored("refresh"));
    EXPECT_EQ(test::await(client().me()).value("email", ""), "ann@example.com");
}

TEST_F(ApiAgainstServerTest, AnExpiredAccessTokenIsRefreshedOnceAndTheCallRepeated)
{
    signInAs("ann@example.com");
    const auto oldRefresh = stored("refresh");
    // The refresh token stays good, so the next call is refused, trades it for a new pair and is
    // sent again, all within one me().
    server.expireAccessTokens();

    EXPECT_EQ(test::await(client().me()).value("email", ""), "ann@example.com");
    EXPECT_EQ(server.refreshCount(), 1);
    // The refresh replaces both tokens. The new refresh token must be stored in place of the old
    // one, and the repeated request must carry the new access token.
    EXPECT_NE(stored("refresh"), oldRefresh);
    EXPECT_EQ(server.lastRequest("/auth/me/")->header("Authorization"),
              "Bearer " + stored("access")->toStdString());
}

TEST_F(ApiAgainstServerTest, ARefusedRefreshSignsOut)
{
    signInAs("ann@example.com");
    // A 401 to the refresh itself is a clear answer that the session is over, so the client drops
    // both tokens as well as failing the call.
    server.refuseRefresh(401);
    server.expireAccessTokens();

    const auto error = test::errorOf<HttpError>(client().me());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 401);
    EXPECT_FALSE(client().isSignedIn());
    EXPECT_FALSE(stored("access"));
    EXPECT_FALSE(stored("refresh"));
}

TEST_F(ApiAgainstServerTest, ARefreshThatNeverArrivesKeepsTheSession)
{
    signInAs("ann@example.com");
    const auto refresh = stored("refresh");
    // Losing the connection says nothing about whether the refresh token is still good, so the
    // session must survive. The caller sees the 401 of the original call, not the connection error
    // of the refresh.
    server.dropConnections({.pathPrefix = "/auth/token/refresh/"});
    server.expireAccessTokens();

    const auto error = test::errorOf<HttpError>(client().me());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 401);
    EXPECT_TRUE(client().isSignedIn());
    EXPECT_EQ(stored("refresh"), refresh);
}

TEST_F(ApiAgainstServerTest, ServerFaultsReachTheUserAsOneClearLine)
{
    signInAs("ann@example.com");
    // Three kinds of failure with the text the user gets: the server's own "detail", a fixed line
    // for an answer that is not JSON, and a fixed line for a lost connection.
    const std::vector<std::pair<std::function<void()>, QString>> faults = {
        {[&] {
             server.respondWith(503, {{"detail", "Down for maintenance"}});
         },
         "Down for maintenance"},
        {[&] { server.respondWithHtml(); }, "Unexpected answer from the server."},
        {[&] { server.dropConnections(); }, "Network error"},
    };
    for (const auto& [fault, expected] : faults) {
        // Clears the previous round's fault, so that the text checked belongs to this one.
        server.clearFaults();
        fault();
        // Taken as an exception pointer because the failures need not share one type; describe
        // accepts it as it is.
        const std::exception_ptr failure = test::failureOf(client().me());
        ASSERT_TRUE(failure) << expected.toStdString();
        EXPECT_EQ(ApiClient::describe(failure), expected);
    }
    // None of these faults is a verdict on the session, so the user stays signed in.
    EXPECT_TRUE(client().isSignedIn());
}

TEST_F(ApiAgainstServerTest, ACreateWhoseAnswerIsLostIsMadeOnceAndFoundAgainByItsId)
{
    const qint64 ann = signInAs("ann@example.com");
    // Gives the link a task of Ann's to point at.
    server.seedRow(ann, "task", {{"id", "t-1"}, {"list", "l-1"}, {"title", "Plan the trip"}});
    // The caller picks the link's id, so a second create with the same id names the same link and
    // can be matched to the first.
    const QString linkId = QStringLiteral("5d1f6a9e-3c1b-4f7a-8a43-2b0d9e6c7f11");
    // Carried out, then the connection closes before the answer.
    server.dropAnswers({.pathPrefix = "/public-links/", .method = "POST", .times = 1});
    const auto lost = test::errorOf<HttpError>(
        client().createPublicLink(QStringLiteral("task"), QStringLiteral("t-1"), linkId));
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->kind(), HttpError::Kind::Connection);
    EXPECT_EQ(server.requestCount("/public-links/"), 1) << "not sent again by the network layer";

    const Json again =
        test::await(client().createPublicLink(QStringLiteral("task"), QStringLiteral("t-1"), linkId));
    EXPECT_EQ(again.value("id", ""), linkId.toStdString());
    const auto links = test::await(client().listPublicLinks(QStringLiteral("task"), QStringLiteral("t-1")));
    ASSERT_EQ(links.size(), 1u) << "the repeated create found the link instead of making another";
    EXPECT_EQ(links[0].value("url", ""), again.value("url", ""));
}

TEST_F(ApiAgainstServerTest, PushedChangesComeBackInThePull)
{
    signInAs("ann@example.com");
    const Json change = {
        {"entity", "task"},
        {"id", "task-1"},
        {"op", "upsert"},
        {"data", {{"list", "list-1"}, {"title", "Buy milk"}, {"done", false}, {"tags", Json::array()}}},
        {"updated_at", "2024-05-01T10:00:00.000Z"}};

    // The future holds a shared pointer to constant JSON. The value is copied out here because the
    // pointer itself is gone at the end of the statement.
    const Json pushed =
        *test::await(client().push(QByteArray::fromStdString(Json{{"mutations", {change}}}.dump())));
    ASSERT_EQ(pushed["results"].size(), 1u);
    EXPECT_EQ(pushed["results"][0]["status"], "ok");

    // A pull gives a kept body, not parsed JSON, so it is opened and read first. Its rows are
    // grouped under the entity's name, which is why the task is found under "task".
    const Json pulled = Json::parse(test::await(client().pull(0))->open()->readAll().toStdString());
    ASSERT_EQ(pulled["task"].size(), 1u);
    EXPECT_EQ(pulled["task"][0]["title"], "Buy milk");
    EXPECT_EQ(server.lastRequest("/sync/")->queryValue("since"), "0");
}

TEST_F(ApiAgainstServerTest, AnUploadAfterARefreshSendsTheWholeFileAndCanBeDownloaded)
{
    signInAs("ann@example.com");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("voice_1.m4a"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first attempt is refused because the token has expired, and the file has to be sent
    // again from its start. Comparing all 64 KiB after the download shows that the second attempt
    // was not cut short.
    file.write(QByteArray(64 * 1024, 'a'));
    file.close();
    server.queueTranscription("done", "Buy milk");
    server.expireAccessTokens();

    const Json media = test::await(client().uploadMedia(
        path, QStringLiteral("audio"), QStringLiteral("0b7c7c1e-1f6e-4a7e-9a51-5f0d2f3a9c10"), 1200));
    EXPECT_EQ(media.value("transcript", ""), "Buy milk");
    // One refused upload and one repeated after the refresh.
    EXPECT_EQ(server.requestCount("/media/"), 2);
    EXPECT_EQ(test::await(client().download(QString::fromStdString(media.value("url", "")))),
              QByteArray(64 * 1024, 'a'));
}

} // namespace
