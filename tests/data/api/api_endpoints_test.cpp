/*
 * Checks the requests the client sends and how it reads the answers, against a local HTTP server
 * with canned answers. A test sets an answer under "METHOD path", calls the client and compares
 * the last recorded request, often as exact text, so the order of fields counts as well. Other
 * tests cover what must never be sent: ids that would change the path, and addresses that are not
 * allowed. The canned answers are shared between the test and the server's handlers and are kept
 * behind a mutex.
 */
#include "api_test_fixture.h"
#include "failures.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>

using namespace tavrik;
using namespace std::chrono_literals;
using api::ApiClient;
using http::HttpError;

namespace {

// The defaults make a successful, empty JSON object, enough for calls whose answer the test does
// not look at.
struct Canned {
    int status = 200;
    std::string body = "{}";
    std::string type = "application/json";
    std::chrono::milliseconds delay{0};
};

// Every endpoint answers "{}" unless the test gives it another answer.
class ApiEndpointsTest : public ApiTestBase {
protected:
    ApiEndpointsTest()
    {
        for (const char* method : {"GET", "POST", "PATCH", "DELETE"}) {
            // One handler per method serves all paths. The answer is looked up when a request
            // comes in, so a test can change it between two calls.
            server.on(method, "/api/v1/.*", [this](const auto& request, auto& response) {
                // The path comes without its query: a request for "/api/v1/sync/?since=42" is
                // looked up as "GET /api/v1/sync/".
                const Canned canned = cannedFor(request.method + " " + request.path);
                if (canned.delay.count() > 0)
                    server.waitForRelease(canned.delay);
                response.status = canned.status;
                response.set_content(canned.body, canned.type.c_str());
            });
        }
    }

    // Replaces an earlier answer for the same key and stays in force until replaced in turn;
    // answers are not used up by requests.
    void answer(const std::string& key, Canned canned)
    {
        std::lock_guard lock(m_mutex);
        m_canned[key] = std::move(canned);
    }
    void answer(const std::string& key, const Json& body) { answer(key, Canned{.body = body.dump()}); }

    // Needs at least one recorded request, since back() on an empty list is undefined. Take it
    // after the call's future has been awaited, or it may show an earlier request.
    test::RecordedRequest last() const { return server.requests().back(); }

    // The file is closed when the function returns, so its bytes are written out before the path
    // is used. The name is the same at each call, so a second recording overwrites the first.
    QString recording(const QByteArray& content = "m4a bytes")
    {
        const QString path = m_dir.filePath(QStringLiteral("voice_1700000000000.m4a"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

private:
    // Returns a copy, so the handler holds no lock while it delays and fills in the response, and
    // the test can set another answer meanwhile.
    Canned cannedFor(const std::string& key) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_canned.find(key);
        return found == m_canned.end() ? Canned{} : found->second;
    }

    // Mutable because cannedFor is const and still has to lock it.
    mutable std::mutex m_mutex;
    std::map<std::string, Canned> m_canned;
    QTemporaryDir m_dir;
};

TEST_F(ApiEndpointsTest, SyncPushesTheMutationsAndPullsSinceASequenceNumber)
{
    const Json change = {{"entity", "task"}, {"id", "t1"}, {"op", "delete"}, {"data", Json::object()}};
    answer("POST /api/v1/sync/", Json{{"results", Json::array()}});

    const Json body = {{"mutations", Json::array({change})}};
    EXPECT_EQ(*test::await(client().push(QByteArray::fromStdString(body.dump()))),
              Json({{"results", Json::array()}}));
    EXPECT_EQ(last().json(), body);
    EXPECT_EQ(last().header("Content-Type"), "application/json");

    test::await(client().pull(42));
    // The target is the address as sent, with the query, unlike the path used for the lookup.
    EXPECT_EQ(last().target, "/api/v1/sync/?since=42");
}

TEST_F(ApiEndpointsTest, SignInsStoreThePairAndReportOnlyALiteralTrueAsCreated)
{
    // Only the JSON value true means a new account. The text "true", the number 1 and a missing
    // field all report false.
    const std::vector<std::pair<Json, bool>> cases = {
        {true, true}, {"true", false}, {1, false}, {nullptr, false}};
    for (const auto& [created, expected] : cases) {
        Json pair{{"access", "a1"}, {"refresh", "r1"}};
        // Null stands here for leaving the field out, not for sending a null.
        if (!created.is_null())
            pair["created"] = created;
        answer("POST /api/v1/auth/google/", pair);
        answer("POST /api/v1/auth/email/verify/", pair);
        // Erased so that finding "r1" below proves that this round stored it, not the one before.
        store.erase(QStringLiteral("refresh"));

        EXPECT_EQ(test::await(client().loginWithGoogle(QStringLiteral("id-token"),
                                                       QStringLiteral("Europe/Berlin"), 60)),
                  expected)
            << created.dump();
        // Compared as text, which fixes the order of the fields along with their values.
        EXPECT_EQ(last().body, R"({"id_token":"id-token","timezone":"Europe/Berlin","tz_offset":60})");
        EXPECT_EQ(stored("refresh"), QStringLiteral("r1"));

        EXPECT_EQ(
            test::await(client().verifyEmailCode(QStringLiteral("a@example.com"), QStringLiteral("123456"))),
            expected)
            << created.dump();
        EXPECT_EQ(last().body, R"({"email":"a@example.com","code":"123456"})");
        EXPECT_TRUE(client().isSignedIn());
    }
}

TEST_F(ApiEndpointsTest, ASignInAnswerWithoutBothTokensStoresNothing)
{
    // The refresh token is missing, then a number, then the access token is empty. Each is a
    // format error, and even the usable half must not reach the store: a session is stored as a
    // pair or not at all.
    for (const Json& answerBody : {Json{{"access", "a1"}}, Json{{"access", "a1"}, {"refresh", 5}},
                                   Json{{"access", ""}, {"refresh", "r1"}}}) {
        answer("POST /api/v1/auth/email/verify/", answerBody);
        EXPECT_TRUE(test::errorOf<api::ApiFormatError>(
            client().verifyEmailCode(QStringLiteral("a@example.com"), QStringLiteral("123456"))))
            << answerBody.dump();
        EXPECT_FALSE(client().isSignedIn());
        EXPECT_FALSE(stored("access"));
    }
}

TEST_F(ApiEndpointsTest, EmailSignInStartsAndPollsUntilDone)
{
    // The "&" in the session would split the query in two if the client did not encode it when
    // polling.
    answer("POST /api/v1/auth/email/start/", Json{{"email", "a@example.com"}, {"session", "s&1"}});
    const Json started = test::await(
        client().startEmailLogin(QStringLiteral("A@example.com"), QStringLiteral("Asia/Dubai"), 240));
    EXPECT_EQ(started.value("session", ""), "s&1");
    // The address goes out as typed, capital letter included; the client does not lower it.
    EXPECT_EQ(last().body,
              R"({"email":"A@example.com","client":"windows","timezone":"Asia/Dubai","tz_offset":240})");

    // A missing or null status reads as "expired", so an answer without a usable status is never
    // taken for one still pending.
    const std::vector<std::pair<Json, QString>> polls = {
        {{{"status", "pending"}}, "pending"},
        {Json::object(), "expired"},
        {{{"status", nullptr}}, "expired"},
    };
    for (const auto& [body, status] : polls) {
        answer("GET /api/v1/auth/email/status/", body);
        EXPECT_EQ(test::await(client().emailLoginStatus(QStringLiteral("s&1"))), status);
        EXPECT_EQ(last().params.find("session")->second, "s&1");
        EXPECT_FALSE(client().isSignedIn());
    }

    // The final poll brings the tokens itself, so it signs in with no further request.
    answer("GET /api/v1/auth/email/status/", Json{{"status", "done"}, {"access", "a2"}, {"refresh", "r2"}});
    EXPECT_EQ(test::await(client().emailLoginStatus(QStringLiteral("s&1"))), QStringLiteral("done"));
    EXPECT_TRUE(client().isSignedIn());
    EXPECT_EQ(stored("access"), QStringLiteral("a2"));
    EXPECT_EQ(stored("refresh"), QStringLiteral("r2"));
}

TEST_F(ApiEndpointsTest, UploadMediaSendsItsFieldsInOrderAndOnlyThoseGiven)
{
    const QString path = recording();
    answer("POST /api/v1/media/", Json{{"id", "m1"}, {"url", "/media/m1.m4a"}, {"transcript", "hi"}});

    EXPECT_EQ(test::await(client().uploadMedia(path, QStringLiteral("audio"), QStringLiteral("m1"), 1500))
                  .value("transcript", ""),
              "hi");
    std::vector<std::string> names;
    for (const auto& part : last().parts)
        names.push_back(part.name);
    // The order is part of the check, with the file after the text fields. The indexes below
    // follow it: 2 is the duration, 3 is the file.
    EXPECT_EQ(names, (std::vector<std::string>{"id", "kind", "duration_ms", "file"}));
    EXPECT_EQ(last().parts[2].content, "1500");
    // The last part of the path is sent as the name, without the folder.
    EXPECT_EQ(last().parts[3].fileName, "voice_1700000000000.m4a");
    EXPECT_EQ(last().parts[3].content, "m4a bytes");

    // With no id and no duration given, their parts are left out instead of being sent empty.
    test::await(client().uploadMedia(path, QStringLiteral("image")));
    names.clear();
    for (const auto& part : last().parts)
        names.push_back(part.name);
    EXPECT_EQ(names, (std::vector<std::string>{"kind", "file"}));
}

TEST_F(ApiEndpointsTest, MediaUploadsAndSpeechWaitLongerThanOtherRequests)
{
    // All three answers take the same 300 ms, which lies between the 100 ms allowed to ordinary
    // requests and the 2 s allowed to uploads and speech. So me() must time out while the other
    // two get through.
    for (const char* key : {"GET /api/v1/auth/me/", "POST /api/v1/media/", "POST /api/v1/tts/"})
        answer(key, Canned{.body = "{}", .delay = 300ms});
    // The same proportions as 30 s against 240 s and 120 s, scaled down.
    ApiClient::Options options;
    options.timeouts.standard.receive = 100ms;
    options.timeouts.mediaUpload.receive = 2s;
    options.timeouts.speech.receive = 2s;
    client(options);

    const auto slow = test::errorOf<HttpError>(client().me());
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->kind(), HttpError::Kind::ReceiveTimeout);
    EXPECT_NO_THROW(test::await(client().uploadMedia(recording(), QStringLiteral("audio"))));
    EXPECT_NO_THROW(test::await(client().tts(QStringLiteral("Read me"))));
}

TEST_F(ApiEndpointsTest, TheDefaultTimeoutsAreTheServersContract)
{
    // Written out as plain numbers so that a changed default is noticed here. Ordinary requests
    // and speech have no limit set for sending; only the upload, which carries a file, is checked
    // for one.
    const ApiClient::Timeouts defaults;
    EXPECT_EQ(defaults.standard.connect, 10s);
    EXPECT_EQ(defaults.standard.receive, 30s);
    EXPECT_FALSE(defaults.standard.send);
    EXPECT_EQ(defaults.mediaUpload.send, 180s);
    EXPECT_EQ(defaults.mediaUpload.receive, 240s);
    EXPECT_EQ(defaults.speech.receive, 120s);
    EXPECT_FALSE(defaults.speech.send);
}

TEST_F(ApiEndpointsTest, SpeechSendsTheVoiceOnlyWhenGivenAndReturnsTheAudio)
{
    answer("POST /api/v1/tts/", Canned{.body = "ID3 audio", .type = "audio/mpeg"});
    EXPECT_EQ(test::await(client().tts(QStringLiteral("Hello"))), QByteArray("ID3 audio"));
    EXPECT_EQ(last().body, R"({"text":"Hello"})");
    test::await(client().tts(QStringLiteral("Hello"), QStringLiteral("v9")));
    EXPECT_EQ(last().body, R"({"text":"Hello","voice":"v9"})");

    // An empty answer is an error even with a good status and type, so a caller never gets audio
    // with nothing in it.
    answer("POST /api/v1/tts/", Canned{.body = "", .type = "audio/mpeg"});
    EXPECT_TRUE(test::errorOf<api::ApiFormatError>(client().tts(QStringLiteral("Hello"))));
}

TEST_F(ApiEndpointsTest, SharesAndActivitySendOnlyWhatIsGivenInOrder)
{
    // The client decides the order of the fields: role is set before email here, yet goes last in
    // the body.
    test::await(client().createShare({.listId = QStringLiteral("L1"),
                                      .role = QStringLiteral("viewer"),
                                      .email = QStringLiteral("b@example.com")}));
    EXPECT_EQ(last().body, R"({"list":"L1","email":"b@example.com","role":"viewer"})");
    test::await(client().createShare(
        {.projectId = QStringLiteral("P1"), .role = QStringLiteral("editor"), .userId = 5}));
    EXPECT_EQ(last().body, R"({"project":"P1","user":5,"role":"editor"})");

    // These calls read a list, so the default "{}" would not do.
    answer("GET /api/v1/activity/", Json::array());
    answer("GET /api/v1/shares/", Json::array());
    test::await(client().activity({.taskId = QStringLiteral("T1")}));
    // The limit of 50 is added by the client; the caller gave only the task.
    EXPECT_EQ(last().target, "/api/v1/activity/?task=T1&limit=50");
    test::await(client().listShares(std::nullopt, QStringLiteral("P1")));
    EXPECT_EQ(last().target, "/api/v1/shares/?project=P1");

    test::await(client().addProjectMember(QStringLiteral("P1"), 5));
    EXPECT_EQ(last().body, R"({"user":5})");
    test::await(client().addProjectMember(QStringLiteral("P1"), 5, QStringLiteral("D1")));
    EXPECT_EQ(last().body, R"({"user":5,"department":"D1"})");
}

TEST_F(ApiEndpointsTest, IdsAndQueryValuesAreEncoded)
{
    // The ids hold characters that mean something in an address: "/" must become %2F, "?" %3F, "#"
    // %23 and a space %20, so that each id stays one segment. Dots within a longer id, as in
    // "k..", are left alone. The calls are wrapped in functions, and their futures turned into
    // QFuture<void>, so that calls with different results fit in one table.
    const std::vector<std::pair<std::function<QFuture<void>()>, std::string>> calls = {
        {[&] { return client().deleteShare(QStringLiteral("a/b")); }, "DELETE /api/v1/shares/a%2Fb/"},
        {[&] { return client().respondInvitation(QStringLiteral("s 1"), false); },
         "POST /api/v1/shares/s%201/decline/"},
        {[&] { return client().respondInvitation(QStringLiteral("s1"), true); },
         "POST /api/v1/shares/s1/accept/"},
        {[&] { return client().updateShare(QStringLiteral("s?1"), QStringLiteral("viewer")); },
         "PATCH /api/v1/shares/s%3F1/"},
        {[&] { return client().deletePublicLink(QStringLiteral("#x")); },
         "DELETE /api/v1/public-links/%23x/"},
        {[&] { return client().deleteApiKey(QStringLiteral("k..")); }, "DELETE /api/v1/auth/api-keys/k../"},
        {[&] { return QFuture<void>(client().removeProjectMember(QStringLiteral("p/1"), 42)); },
         "DELETE /api/v1/projects/p%2F1/members/42/"},
        {[&] { return QFuture<void>(client().departmentOverview(QStringLiteral("d?x"))); },
         "GET /api/v1/org/departments/d%3Fx/overview/"},
        {[&] { return QFuture<void>(client().retranscribe(QStringLiteral("../m1"))); },
         "POST /api/v1/media/..%2Fm1/transcribe/"},
    };
    for (const auto& [call, expected] : calls) {
        test::await(call());
        // Compared with the target because it keeps the escapes as sent; a decoded path would show
        // "a/b" whether or not the slash had been encoded.
        EXPECT_EQ(last().method + " " + last().target, expected);
    }

    answer("GET /api/v1/public-links/", Json::array());
    // These characters have to survive the round trip through the query. A bare "+", for one,
    // would be read back as a space, and a bare "&" would start another parameter.
    test::await(client().listPublicLinks(QStringLiteral("task"), QStringLiteral("a&b=c+d é")));
    EXPECT_EQ(last().params.find("target")->second, "a&b=c+d é");
    EXPECT_EQ(last().params.find("kind")->second, "task");
}

TEST_F(ApiEndpointsTest, IdsThatWouldChangeThePathFailWithoutARequest)
{
    client();
    // Encoding cannot help here: an empty id leaves no segment, and "." and ".." are resolved
    // away, so "shares/../" would mean the folder above. The error must arrive through the future,
    // since an exception thrown by the call itself would get past errorOf.
    for (const char* id : {"", ".", ".."}) {
        EXPECT_TRUE(test::errorOf<std::invalid_argument>(client().deleteShare(QString::fromLatin1(id))))
            << id;
        EXPECT_TRUE(test::errorOf<std::invalid_argument>(client().projectMembers(QString::fromLatin1(id))))
            << id;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ApiEndpointsTest, AnswersOfAnotherShapeAreTypeErrors)
{
    // Four wrong shapes with a good status: HTML such as a Wi-Fi sign-in page gives, an object in
    // place of a list, a list with an item that is not an object, and an object without its
    // "tasks". One bad item fails the whole list.
    answer("GET /api/v1/auth/me/", Canned{.body = "<html>Sign in to the Wi-Fi</html>", .type = "text/html"});
    answer("GET /api/v1/people/", Json{{"people", Json::array()}});
    answer("GET /api/v1/org/members/", Json::array({Json{{"name", "a"}}, 3}));
    answer("POST /api/v1/ai/extract/", Json{{"items", Json::array()}});

    EXPECT_TRUE(test::errorOf<api::ApiFormatError>(client().me()));
    EXPECT_TRUE(test::errorOf<api::ApiFormatError>(client().people()));
    EXPECT_TRUE(test::errorOf<api::ApiFormatError>(client().orgMembers()));
    EXPECT_TRUE(test::errorOf<api::ApiFormatError>(client().extractTasks(QStringLiteral("buy milk"))));

    // The same call with the right shape, to show that it was the answer that failed above and not
    // the request.
    answer("POST /api/v1/ai/extract/", Json{{"tasks", Json::array({Json{{"title", "Buy milk"}}})}});
    const auto tasks = test::await(client().extractTasks(QStringLiteral("buy milk")));
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].value("title", ""), "Buy milk");
    EXPECT_EQ(last().body, R"({"text":"buy milk"})");
}

TEST_F(ApiEndpointsTest, NothingEndpointsIgnoreTheBodyAndSendTheirOwn)
{
    // An empty body is not valid JSON, so this passes only if the call does not insist on parsing
    // it.
    answer("DELETE /api/v1/auth/me/avatar/", Canned{.status = 204, .body = ""});
    EXPECT_NO_THROW(test::await(client().deleteAvatar()));

    // The caller's order of keys is kept; sorting by name would put "palette" first.
    test::await(client().updateMe(Json{{"theme_mode", "dark"}, {"palette", "rose"}}));
    EXPECT_EQ(last().method, "PATCH");
    EXPECT_EQ(last().body, R"({"theme_mode":"dark","palette":"rose"})");

    test::await(client().gcalSetEnabled(false));
    EXPECT_EQ(last().body, R"({"enabled":false})");
    test::await(client().gcalConnect(Json{{"refresh_token", "g1"}, {"client", "desktop"}}));
    EXPECT_EQ(last().body, R"({"refresh_token":"g1","client":"desktop"})");
}

TEST_F(ApiEndpointsTest, DownloadsHttpAddressesAndPathsUnderTheApiOnly)
{
    answer("GET /api/v1/media/files/a.mp3", Canned{.body = "mp3", .type = "audio/mpeg"});
    answer("GET /api/v1/media/files/empty.mp3", Canned{.body = "", .type = "audio/mpeg"});
    signIn(QStringLiteral("live"), QStringLiteral("r"));

    int progressCalls = 0;
    // A path is taken as lying under the API, so "/media/files/a.mp3" is fetched from
    // "/api/v1/media/files/a.mp3", with the access token.
    EXPECT_EQ(test::await(client().download(QStringLiteral("/media/files/a.mp3"),
                                            [&](qint64, qint64) { ++progressCalls; })),
              QByteArray("mp3"));
    EXPECT_EQ(last().header("Authorization"), "Bearer live");
    EXPECT_GT(progressCalls, 0);
    // As with speech, an empty file counts as a wrong answer, not as a download of zero bytes.
    EXPECT_TRUE(
        test::errorOf<api::ApiFormatError>(client().download(QStringLiteral("/media/files/empty.mp3"))));

    // Counted first, so that the check after the loop shows that none of the refused addresses led
    // to a request here.
    const int before = int(server.requests().size());
    // The last one begins with a slash like a path, but "//" names another host. The kind has to
    // be Refused: a connection error would mean that the client had tried it.
    for (const char* refused :
         {"file:///etc/passwd", "ftp://127.0.0.1/x", "javascript:alert(1)", "//127.0.0.1:1/x"}) {
        const auto error = test::errorOf<HttpError>(client().download(QString::fromLatin1(refused)));
        ASSERT_TRUE(error) << refused;
        EXPECT_EQ(error->kind(), HttpError::Kind::Refused) << refused;
    }
    EXPECT_EQ(int(server.requests().size()), before);
}

TEST_F(ApiEndpointsTest, AServerAddressWithoutHttpsIsRefusedUnlessItIsThisComputer)
{
    ApiClient::Options options;
    // The slash at the end must not be doubled when "/api/v1" is added.
    options.serverUrl = QStringLiteral("http://tasks.example.com/");
    client(options);
    EXPECT_EQ(client().baseUrl(), QUrl(QStringLiteral("http://tasks.example.com/api/v1")));

    // The client can be built with such an address; the refusal comes with the first request.
    const auto error = test::errorOf<HttpError>(client().me());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpError::Kind::Refused);
    EXPECT_EQ(ApiClient::describe(*error),
              QStringLiteral("The server address is not allowed: it must use https."));
}

} // namespace
