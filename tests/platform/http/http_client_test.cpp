/*
 * Runs the HTTP client against real local servers and checks what goes over the wire and which
 * kind of error comes back. Most tests register routes, start the fixture's server, send through
 * its lazily built client and then compare the answer with the requests the server recorded. Raw
 * sockets stand in where a connection must break or stay silent, and fake timers where minutes
 * have to pass. Routes are set up before start(), and start() comes before the first client()
 * call, which reads the server's address.
 */
#include "failures.h"
#include "fake_timers.h"
#include "local_http_server.h"
#include "raw_socket_server.h"
#include "test_files.h"
#include "trickled_answer.h"

#include "platform/http/http_client.h"
#include "platform/http/url_rules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <thread>

#include <gtest/gtest.h>

using namespace tavrik;
using namespace std::chrono_literals;
using http::HttpError;
using http::HttpRequest;

namespace {

// Leaves the method at its default, which the GET routes below answer. The path is relative to the
// client's base URL, so "/slow" reaches the server as "/api/slow".
HttpRequest getOf(const QString& path)
{
    HttpRequest request;
    request.path = path;
    return request;
}

class HttpClientTest : public testing::Test {
protected:
    // Builds the client on the first call and returns the same one afterwards, so timeouts passed
    // to a later call have no effect. A test that needs its own limits must pass them the first
    // time.
    http::HttpClient& client(http::Timeouts timeouts = {.connect = 5s, .send = std::nullopt, .receive = 5s})
    {
        if (!m_client) {
            m_client = std::make_unique<http::HttpClient>(http::HttpClient::Options{
                .baseUrl = QUrl(server.origin() + QStringLiteral("/api")), .timeouts = timeouts});
        }
        return *m_client;
    }

    // Declared before the client so that it is destroyed after it: members go in reverse order,
    // and the client never outlives the server it talks to.
    test::LocalHttpServer server;

private:
    std::unique_ptr<http::HttpClient> m_client;
};

TEST(PathSegment, EncodesEverythingThatWouldChangeTheAddress)
{
    // Each reserved character would otherwise end the segment or change its meaning: "/" becomes
    // %2F, "?" %3F, "#" %23, "%" %25 and a space %20. The second case shows that letters, digits
    // and "-", "_", "~", "." pass through unchanged.
    EXPECT_EQ(http::pathSegment(QStringLiteral("a/b?c#d%e f")), QStringLiteral("a%2Fb%3Fc%23d%25e%20f"));
    EXPECT_EQ(http::pathSegment(QStringLiteral("3f2c-uuid_~.x")), QStringLiteral("3f2c-uuid_~.x"));
    // No escaping helps these three: an empty segment leaves a double slash, and "." or ".." is
    // resolved away as a path step, so "/things/../" would address the parent. They throw instead.
    for (const char* unsafe : {"", ".", ".."})
        EXPECT_THROW(http::pathSegment(QString::fromLatin1(unsafe)), std::invalid_argument) << unsafe;
}

TEST(ServerAddress, PlainHttpOnlyOnThisComputer)
{
    const std::vector<std::pair<const char*, bool>> cases = {
        {"https://tasks.example.com", true},
        {"http://127.0.0.1:8765", true},
        {"http://localhost:9000", true},
        {"http://[::1]:8000", true},
        {"http://tasks.example.com", false},
        {"http://10.0.0.2", false},
        {"ftp://127.0.0.1", false},
        {"https://user:pw@host.example", false},
        {"not a url", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(http::isAllowedServerUrl(QUrl(QString::fromLatin1(url))), allowed) << url;
}

TEST_F(HttpClientTest, SendsMethodEncodedPathQueryHeadersAndJsonInOrder)
{
    server.on("PATCH", "/api/things/.*", [](const auto&, auto& response) {
        test::LocalHttpServer::reply(response, 200, {{"ok", true}});
    });
    server.start();

    HttpRequest request;
    request.method = http::Method::Patch;
    request.path =
        QStringLiteral("/things/") + http::pathSegment(QStringLiteral("a/b?c#d é")) + QStringLiteral("/");
    // The first value is full of characters that have a meaning in a query; the second is a null
    // string, which must still arrive as a parameter with an empty value.
    request.query = {{QStringLiteral("q"), QStringLiteral("a&b=c+d %/?#é")},
                     {QStringLiteral("n"), QString()}};
    request.setHeader("X-Test", "yes");
    request.body = Json{{"b", 1}, {"a", 2.0}};
    request.extra.insert(QStringLiteral("retried"), true);
    const http::HttpResponse response = test::await(client().send(request));

    EXPECT_EQ(response.status, 200);
    const auto seen = server.requests().at(0);
    EXPECT_EQ(seen.method, "PATCH");
    // The target is compared as it was sent, before decoding, since a decoded path would hide a
    // missing escape. The "é" goes out as its two UTF-8 bytes, %C3%A9, and the slash after the
    // segment survives.
    EXPECT_EQ(seen.target.substr(0, seen.target.find('?')), "/api/things/a%2Fb%3Fc%23d%20%C3%A9/");
    // Parameters are compared after the server has decoded them. A "+" sent unescaped would come
    // back as a space here, and a bare "&" would cut the value off after "a".
    EXPECT_EQ(seen.params.find("q")->second, "a&b=c+d %/?#é");
    EXPECT_EQ(seen.params.find("n")->second, "");
    EXPECT_EQ(seen.header("X-Test"), "yes");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    // Keys stay in the order they were written, "b" before "a", and 2.0 keeps its fraction instead
    // of shrinking to 2.
    EXPECT_EQ(seen.body, R"({"b":1,"a":2.0})");
    // Entries in extra travel with the request object inside the program and are not sent; the
    // error hook test at the end relies on this for its mark.
    EXPECT_FALSE(seen.hasHeader("retried"));
}

TEST_F(HttpClientTest, ErrorStatusesCarryStatusBodyAndAMessage)
{
    server.on("GET", "/api/missing", [](const auto&, auto& response) {
        response.status = 404;
        response.set_content("<html>gone</html>", "text/html");
    });
    server.on("GET", "/api/broken", [](const auto&, auto& response) {
        test::LocalHttpServer::reply(response, 503, {{"detail", "maintenance"}});
    });
    server.start();

    // The body is kept in the error exactly as received, while the message is built from the
    // status alone: 404 gets the general wording, and 503 below gets the wording for server
    // trouble.
    const auto missing = test::errorOf<HttpError>(client().send(getOf(QStringLiteral("/missing"))));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind(), HttpError::Kind::Status);
    EXPECT_EQ(missing->status(), 404);
    EXPECT_EQ(missing->body(), "<html>gone</html>");
    EXPECT_EQ(missing->message(), QStringLiteral("The request failed (HTTP 404)."));

    const auto broken = test::errorOf<HttpError>(client().send(getOf(QStringLiteral("/broken"))));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->status(), 503);
    EXPECT_EQ(broken->message(), QStringLiteral("The server is having trouble (HTTP 503)."));
}

TEST_F(HttpClientTest, RedirectsKeepCredentialsOnlyOnTheirOwnOrigin)
{
    // A second server on the same machine differs only in its port, which is enough to make it
    // another origin.
    test::LocalHttpServer other;
    other.on("GET", "/landing",
             [](const auto&, auto& response) { response.set_content("elsewhere", "text/plain"); });
    other.start();
    server.on("GET", "/api/here", [](const auto&, auto& response) { response.set_redirect("/api/there"); });
    server.on("GET", "/api/there",
              [](const auto&, auto& response) { response.set_content("same", "text/plain"); });
    server.on("GET", "/api/away", [&](const auto&, auto& response) {
        response.set_redirect((other.origin() + QStringLiteral("/landing")).toStdString(), 307);
    });
    server.start();

    // The relative redirect stays on the same origin, so the Authorization header must be sent
    // again to the second address.
    HttpRequest here = getOf(QStringLiteral("/here"));
    here.setHeader("Authorization", "Bearer secret");
    EXPECT_EQ(test::await(client().send(here)).body, "same");
    EXPECT_EQ(server.requestsTo("/api/there").at(0).header("Authorization"), "Bearer secret");

    HttpRequest away = getOf(QStringLiteral("/away"));
    away.setHeader("Authorization", "Bearer secret");
    const http::HttpResponse response = test::await(client().send(away));
    EXPECT_EQ(response.body, "elsewhere");
    // The response's url is the address that finally answered, not the one asked for, so it
    // carries the other server's port.
    EXPECT_EQ(response.url.port(), other.port());
    EXPECT_FALSE(other.requestsTo("/landing").at(0).hasHeader("Authorization"));
}

TEST_F(HttpClientTest, RefusesRedirectLoopsOtherSchemesAndRedirectedPosts)
{
    server.on("GET", "/api/loop", [](const auto&, auto& response) { response.set_redirect("/api/loop"); });
    server.on("GET", "/api/file",
              [](const auto&, auto& response) { response.set_redirect("file:///etc/passwd"); });
    server.on("POST", "/api/moved", [](const auto&, auto& response) { response.set_redirect("/api/loop"); });
    server.start();

    const auto loop = test::errorOf<HttpError>(client().send(getOf(QStringLiteral("/loop"))));
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->kind(), HttpError::Kind::Redirects);
    // One original request and five followed redirects make six; the sixth redirect answer is not
    // followed.
    EXPECT_EQ(server.countOf("/api/loop"), 6);

    const auto file = test::errorOf<HttpError>(client().send(getOf(QStringLiteral("/file"))));
    ASSERT_TRUE(file);
    // A redirect may not leave http and https, so the file address is refused as such rather than
    // reported as a failed connection.
    EXPECT_EQ(file->kind(), HttpError::Kind::Refused);

    HttpRequest post = getOf(QStringLiteral("/moved"));
    post.method = http::Method::Post;
    const auto moved = test::errorOf<HttpError>(client().send(post));
    ASSERT_TRUE(moved);
    // A redirected POST is not followed: the 302 itself comes back as a status error. The count
    // for the loop route is still six from the first part, which shows that no further request was
    // made there.
    EXPECT_EQ(moved->status(), 302);
    EXPECT_EQ(server.countOf("/api/loop"), 6);
}

// Covers a connection closed with no answer at all and one closed in the middle of a 200's body.
// Both must look the same to the caller: no partial response is attached, and the message is
// empty, unlike for the changing requests in the next test.
TEST_F(HttpClientTest, AConnectionThatDropsIsAConnectionErrorEvenAfterA200)
{
    for (const auto behaviour :
         {RawSocketServer::Behaviour::HangUpAfterRequest, RawSocketServer::Behaviour::CutOffBody}) {
        RawSocketServer raw(behaviour);
        http::HttpClient direct({.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(raw.port()))});
        const auto error = test::errorOf<HttpError>(direct.send(getOf(QStringLiteral("/x"))));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), HttpError::Kind::Connection);
        EXPECT_TRUE(error->message().isEmpty());
        EXPECT_FALSE(error->response());
    }
}

TEST_F(HttpClientTest, ARequestThatChangesTheServerIsSentOnceWhenTheConnectionDropsBeforeTheAnswer)
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("voice.m4a"));
    ASSERT_TRUE(test::writeFile(recording, "recording"));
    // Body is a variant, so one table can hold parsed JSON, ready-made JSON text, a form and, as
    // std::monostate, no body at all.
    struct Case {
        const char* name;
        http::Method method;
        http::Body body;
    };
    const std::vector<Case> cases{
        {"JSON create", http::Method::Post, Json{{"kind", "task"}, {"target", "t-1"}}},
        {"create without a body", http::Method::Post, std::monostate{}},
        {"written-out JSON", http::Method::Post, http::JsonText{QByteArrayLiteral("{\"mutations\":[]}")}},
        {"upload", http::Method::Post, http::MultipartForm().addFile(QStringLiteral("file"), recording)},
        {"change", http::Method::Patch, Json{{"role", "viewer"}}},
        {"removal", http::Method::Delete, std::monostate{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes each request whole, as a server that carried it out, and hangs up before answering.
        RawSocketServer raw(RawSocketServer::Behaviour::HangUpAfterRequest);
        http::HttpClient direct({.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(raw.port()))});
        HttpRequest request = getOf(QStringLiteral("/x/"));
        request.method = c.method;
        request.body = c.body;
        const auto error = test::errorOf<HttpError>(direct.send(request));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), HttpError::Kind::Connection);
        EXPECT_FALSE(error->message().isEmpty()) << "says that the request was not repeated";
        // Repeating is the danger here: the server may have carried the request out before hanging
        // up, and a second POST could create the same thing twice. Exactly one arrival proves that
        // neither the client nor its network layer retried.
        EXPECT_EQ(raw.requests(), 1);
    }
}

TEST_F(HttpClientTest, RefusedConnectionIsAConnectionError)
{
    int port = 0;
    {
        // Port 0 lets the system choose a free port. The inner scope then destroys the listener,
        // so the number stays known while nothing accepts connections on it.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        port = closed.serverPort();
    }
    http::HttpClient direct({.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port))});
    const auto error = test::errorOf<HttpError>(direct.send(getOf(QStringLiteral("/x"))));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpError::Kind::Connection);
}

TEST_F(HttpClientTest, ASlowAnswerTimesOutUnlessTheRequestAllowsMore)
{
    server.on("GET", "/api/slow", [&](const auto&, auto& response) {
        // Up to 400 ms of waiting is well past the 100 ms receive limit set below, yet far within
        // the 5 s that the patient request allows.
        server.waitForRelease(400ms);
        response.set_content("late", "text/plain");
    });
    server.start();
    // This is the test's first client() call, so the short limits take effect.
    auto& shortClient = client({.connect = 5s, .send = std::nullopt, .receive = 100ms});

    const auto error = test::errorOf<HttpError>(shortClient.send(getOf(QStringLiteral("/slow"))));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpError::Kind::ReceiveTimeout);
    EXPECT_EQ(error->message(), QStringLiteral("The server took too long to answer."));

    HttpRequest patient = getOf(QStringLiteral("/slow"));
    // Only the receive limit is overridden, and only for this request; the later send through the
    // same client times out at 100 ms again.
    patient.timeouts.receive = 5s;
    EXPECT_EQ(test::await(shortClient.send(patient)).body, "late");

    // On a kept-alive connection there is no connecting phase, and the stall is still the answer's.
    const auto again = test::errorOf<HttpError>(shortClient.send(getOf(QStringLiteral("/slow"))));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind(), HttpError::Kind::ReceiveTimeout);
}

TEST_F(HttpClientTest, AServerThatNeverCompletesTheHandshakeHitsTheConnectTimeout)
{
    RawSocketServer silent(RawSocketServer::Behaviour::Silent);
    // The TCP connection opens, but the TLS handshake gets no reply, and the connect limit has to
    // cover that phase too. With 150 ms against 10 s for receiving, the error kind shows clearly
    // which limit ran out.
    http::HttpClient direct({.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(silent.port())),
                             .timeouts = {.connect = 150ms, .send = std::nullopt, .receive = 10s}});
    const auto error = test::errorOf<HttpError>(direct.send(getOf(QStringLiteral("/x"))));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpError::Kind::ConnectTimeout);
}

TEST_F(HttpClientTest, MultipartFormsReadTheirFilesAgainOnEverySend)
{
    server.on("POST", "/api/upload",
              [](const auto&, auto& response) { response.set_content("{}", "application/json"); });
    server.start();
    QTemporaryDir dir;
    // The quotes belong to the real file name. In the form's header a quote would end the name
    // early, so the server is expected to see "voice _1_.m4a".
    const QString path = dir.filePath(QStringLiteral("voice \"1\".m4a"));
    ASSERT_TRUE(test::writeFile(path, "first recording"));

    HttpRequest request = getOf(QStringLiteral("/upload"));
    request.method = http::Method::Post;
    request.body = http::MultipartForm()
                       .addField(QStringLiteral("id"), QStringLiteral("m1"))
                       .addField(QStringLiteral("kind"), QStringLiteral("audio"))
                       .addFile(QStringLiteral("file"), path);
    test::await(client().send(request));
    // Changes both content and length between two sends of one request object. A form that had
    // kept the bytes or the size from the first send would fail the last check.
    ASSERT_TRUE(test::writeFile(path, "second, longer recording"));
    test::await(client().send(request));

    const auto sent = server.requestsTo("/api/upload");
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[0].parts.size(), 3u);
    EXPECT_EQ(sent[0].parts[0].name, "id");
    EXPECT_EQ(sent[0].parts[0].content, "m1");
    EXPECT_EQ(sent[0].parts[1].name, "kind");
    EXPECT_EQ(sent[0].parts[2].name, "file");
    EXPECT_EQ(sent[0].parts[2].fileName, "voice _1_.m4a");
    EXPECT_EQ(sent[0].parts[2].content, "first recording");
    EXPECT_EQ(sent[1].parts[2].content, "second, longer recording");
}

TEST_F(HttpClientTest, RefusesUnreadableFilesBadAddressesAndHeaderInjection)
{
    // These routes match every path under /api, so a request that slipped out would be recorded;
    // the empty list at the end therefore proves that all three were stopped before sending.
    server.on("GET", "/api/.*", [](const auto&, auto& response) { response.set_content("", "text/plain"); });
    server.on("POST", "/api/.*", [](const auto&, auto& response) { response.set_content("", "text/plain"); });
    server.start();

    HttpRequest upload = getOf(QStringLiteral("/upload"));
    upload.method = http::Method::Post;
    upload.body =
        http::MultipartForm().addFile(QStringLiteral("file"), QStringLiteral("/nonexistent/gone.m4a"));
    const auto unreadable = test::errorOf<HttpError>(client().send(upload));
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->kind(), HttpError::Kind::Refused);
    // The message names the file, so the caller can tell which one could not be read.
    EXPECT_TRUE(unreadable->message().contains(QStringLiteral("gone.m4a")));

    // An absolute address given as the path must not replace the base URL's scheme.
    const auto file = test::errorOf<HttpError>(client().send(getOf(QStringLiteral("file:///etc/passwd"))));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->kind(), HttpError::Kind::Refused);

    HttpRequest injected = getOf(QStringLiteral("/x"));
    // The line break inside the value would turn the rest into a header of its own, so the whole
    // request is refused rather than sent with an altered value.
    injected.setHeader("Authorization", "Bearer a\r\nX-Evil: 1");
    const auto header = test::errorOf<HttpError>(client().send(injected));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->kind(), HttpError::Kind::Refused);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTest, KeepsNoCookies)
{
    server.on("GET", "/api/login", [](const auto&, auto& response) {
        response.set_header("Set-Cookie", "session=abc; Path=/");
        response.set_content("ok", "text/plain");
    });
    server.on("GET", "/api/next",
              [](const auto&, auto& response) { response.set_content("ok", "text/plain"); });
    server.start();

    test::await(client().send(getOf(QStringLiteral("/login"))));
    // Goes through the same client after the login answer. The cookie's Path=/ covers this route,
    // so a client that stored cookies would send it here.
    test::await(client().send(getOf(QStringLiteral("/next"))));
    EXPECT_FALSE(server.requestsTo("/api/next").at(0).hasHeader("Cookie"));
}

TEST_F(HttpClientTest, ReportsDownloadProgressUpToTheTotal)
{
    const std::string payload(200'000, 'x');
    server.on("GET", "/api/big",
              [&](const auto&, auto& response) { response.set_content(payload, "audio/mpeg"); });
    server.start();

    qint64 lastReceived = 0;
    qint64 lastTotal = 0;
    HttpRequest request = getOf(QStringLiteral("/big"));
    // Each call overwrites the last values, so after the await they hold the final report. It must
    // have reached the end: 200,000 received of a total of 200,000.
    request.onProgress = [&](qint64 received, qint64 total) {
        lastReceived = received;
        lastTotal = total;
    };
    EXPECT_EQ(test::await(client().send(request)).body.size(), qsizetype(payload.size()));
    EXPECT_EQ(lastReceived, qint64(payload.size()));
    EXPECT_EQ(lastTotal, qint64(payload.size()));
}

TEST_F(HttpClientTest, ABodySavedToAFileNeverPassesItsLimitNorLeavesAPartOfItself)
{
    // The limit is inclusive: a body of exactly 100,000 bytes is saved, and one declared as
    // 100,001 is refused.
    constexpr qint64 limit = 100'000;
    const std::string fits(limit, 'f');
    server.on("GET", "/api/fits",
              [&](const auto&, auto& response) { response.set_content(fits, "image/png"); });
    server.on("GET", "/api/endless", [](const auto&, httplib::Response& response) {
        // Sends 16,384 bytes at a time with no length and no end. Six pieces make 98,304 bytes and
        // still fit; the seventh brings 114,688 and must stop the transfer.
        response.set_chunked_content_provider("image/png", [](size_t, httplib::DataSink& sink) {
            static const std::string piece(16 * 1024, 'e');
            return sink.write(piece.data(), piece.size());
        });
    });
    server.on("GET", "/api/declared", [](const auto&, httplib::Response& response) {
        response.set_content_provider(limit + 1, "image/png",
                                      [](size_t, size_t length, httplib::DataSink& sink) {
                                          // The provider is called until the declared length is
                                          // served; taking the smaller of the remaining length and
                                          // 1,024 keeps the last piece from running over it.
                                          const std::string piece(std::min<size_t>(length, 1024), 'd');
                                          return sink.write(piece.data(), piece.size());
                                      });
    });
    server.on("GET", "/api/missing", [](const auto&, auto& response) {
        response.status = 404;
        response.set_content("no such picture", "text/plain");
    });
    server.start();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.png"));
    // Every route saves to the same path, so a file left by one would be seen by the check of the
    // folder at the end.
    const auto saving = [&](const char* route) {
        HttpRequest request = getOf(QString::fromLatin1(route));
        request.saveTo = http::SaveTo{.path = path, .maxBytes = limit};
        return client().send(request);
    };

    const http::HttpResponse saved = test::await(saving("/fits"));
    // The bytes went to the file, so the response holds none of them.
    EXPECT_TRUE(saved.body.isEmpty());
    EXPECT_EQ(test::readFile(path), QByteArray::fromStdString(fits));
    // Masks out the bits for reading by the group and reading or writing by others; none may be
    // set on a saved file.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    // The successful file is removed so that the final check for an empty folder concerns the
    // failed saves alone.
    ASSERT_TRUE(QFile::remove(path));

    for (const char* route : {"/endless", "/declared"}) {
        SCOPED_TRACE(route);
        const auto error = test::errorOf<HttpError>(saving(route));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), HttpError::Kind::TooLarge);
    }
    const auto missing = test::errorOf<HttpError>(saving("/missing"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status(), 404);
    // An error status is not written to the file: its text stays in the error, where the caller
    // can read it.
    EXPECT_EQ(missing->body(), "no such picture");
    // What was written of the refused bodies is taken away on the writer's thread.
    EXPECT_TRUE(test::waitUntil([&] {
        // Hidden files are listed as well, so a temporary file with a leading dot would also count
        // as a leftover.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty();
    })) << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
}

TEST_F(HttpClientTest, AnAnswerThatCannotBeInflatedSaysSoAndAFileIsKeptAsItCame)
{
    // The length is given because the fourth byte is zero, where a string built from a plain C
    // pointer would end.
    const std::string broken("\x1f\x8b\x08\x00not deflated at all", 24);
    server.on("GET", "/api/broken", [&](const auto&, httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        response.set_content(broken, "image/png");
    });
    server.start();

    // Held in memory, the body has to be decoded as its header says, and the failure gets a kind
    // of its own instead of passing for a lost connection.
    const auto held = test::errorOf<HttpError>(client().send(getOf(QStringLiteral("/broken"))));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->kind(), HttpError::Kind::Undecodable);
    EXPECT_EQ(held->message(), QStringLiteral("The server's answer could not be read."));

    // Asked for as it is: nothing of a file is inflated, so its limit counts what lands on disk.
    QTemporaryDir dir;
    HttpRequest saving = getOf(QStringLiteral("/broken"));
    saving.saveTo = http::SaveTo{.path = dir.filePath(QStringLiteral("saved.png")), .maxBytes = 1000};
    test::await(client().send(saving));
    EXPECT_EQ(test::readFile(saving.saveTo->path), QByteArray::fromStdString(broken));
    // The request asked for no encoding, and this server labels its answer gzip all the same; the
    // file keeps the bytes untouched.
    EXPECT_EQ(server.requests().back().header("Accept-Encoding"), "identity");
    server.release();
}

TEST_F(HttpClientTest, AnAnswerKeptInMemoryFailsAsSoonAsItPassesItsLimit)
{
    constexpr qint64 limit = 100'000;
    const std::string fits(limit, 'f');
    server.on("GET", "/api/fits",
              [&](const auto&, auto& response) { response.set_content(fits, "application/json"); });
    server.on("GET", "/api/endless", [](const auto&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream",
                                              [](size_t, httplib::DataSink& sink) {
                                                  // Unlimited pieces of 16,384 bytes, so the transfer
                                                  // can end only by the client's stopping it, which is
                                                  // due at the seventh piece, when 114,688 bytes
                                                  // exceed the limit.
                                                  static const std::string piece(16 * 1024, 'e');
                                                  std::this_thread::sleep_for(1ms);
                                                  return sink.write(piece.data(), piece.size());
                                              });
    });
    // Says how long it is and then sends nothing: only what it said can fail it.
    server.on("GET", "/api/declared", [&](const auto&, httplib::Response& response) {
        response.set_content_provider(limit + 1, "application/json", [&](size_t, size_t, httplib::DataSink&) {
            server.waitForRelease();
            return false;
        });
    });
    server.on("GET", "/api/missing", [](const auto&, auto& response) {
        response.status = 404;
        response.set_content("no such thing", "text/plain");
    });
    server.start();
    const auto limited = [&](const char* route) {
        HttpRequest request = getOf(QString::fromLatin1(route));
        // The same limit as for a saved file, but for a body kept in memory: exactly 100,000 bytes
        // still pass.
        request.maxBodyBytes = limit;
        return client().send(request);
    };

    EXPECT_EQ(test::await(limited("/fits")).body, QByteArray::fromStdString(fits));
    for (const char* route : {"/endless", "/declared"}) {
        SCOPED_TRACE(route);
        const auto error = test::errorOf<HttpError>(limited(route));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), HttpError::Kind::TooLarge);
        // Both ways of finding out, by counting what arrived and by reading the declared length,
        // must give the same kind and message.
        EXPECT_EQ(error->message(), QStringLiteral("The server's answer is too large."));
    }
    // A small error body stays readable under the limit, and the status is reported rather than
    // the size.
    const auto missing = test::errorOf<HttpError>(limited("/missing"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status(), 404);
    EXPECT_EQ(missing->body(), "no such thing");
    // Lets the handler for the declared length return; it has been waiting since the client gave
    // up on it.
    server.release();
}

// Without a length the answer's size is learnt only piece by piece; each piece must land where it came.
TEST_F(HttpClientTest, ALargeAnswerWithoutALengthArrivesWholeAndInOrder)
{
    constexpr int pieceCount = 512;
    constexpr size_t pieceBytes = 32 * 1024;
    // Every block is one letter repeated, followed by its index. The digits shift the blocks
    // against the pieces sent, and they tell apart blocks with the same letter, which comes round
    // every 26, so a swapped or lost piece shows up.
    std::string expected;
    for (int i = 0; i < pieceCount; ++i)
        expected += std::string(pieceBytes, char('a' + i % 26)) + std::to_string(i);
    server.on("GET", "/api/unmeasured", [&](const auto&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "application/octet-stream", [&, offset = size_t(0)](size_t, httplib::DataSink& sink) mutable {
                // Once everything is sent, done() closes the chunked answer; without it the client
                // would go on waiting for more.
                if (offset == expected.size()) {
                    sink.done();
                    return true;
                }
                // The text is 512 blocks of 32,768 bytes plus 1,426 digits, so the last piece, the
                // 513th, has only 1,426 bytes.
                const size_t length = std::min(pieceBytes, expected.size() - offset);
                // The offset moves before the write, hence the subtraction in the next line: the
                // first call sets it to 32,768 and sends from 0.
                offset += length;
                return sink.write(expected.data() + offset - length, length);
            });
    });
    server.start();
    HttpRequest request = getOf(QStringLiteral("/unmeasured"));
    // Set to the exact size, so counting even one byte too many would fail the answer as too
    // large.
    request.maxBodyBytes = qint64(expected.size());

    const http::HttpResponse response = test::await(client().send(request));
    // Confirms that the server really gave no length; otherwise the test would not exercise growth
    // piece by piece.
    EXPECT_TRUE(response.header("Content-Length").isEmpty());
    ASSERT_EQ(response.body.size(), qsizetype(expected.size()));
    // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of over 16 million
    // bytes each.
    EXPECT_TRUE(response.body == QByteArray::fromStdString(expected));
}

TEST_F(HttpClientTest, AnAnswerTrickledInTimeForEveryByteStillEndsAtItsTotalTimeOut)
{
    const test::TrickledAnswer trickled;
    server.on("GET", "/api/trickle", [&](const auto&, auto& response) { trickled.answer(response); });
    server.start();
    // Created before the client, which holds a pointer to it, and so destroyed after it.
    test::FakeTimerFactory timers;
    http::HttpClient patient(
        {.baseUrl = QUrl(server.origin() + QStringLiteral("/api")),
         .timeouts = {.connect = 10s, .send = std::nullopt, .receive = 30s, .total = 10min},
         .timers = &timers});

    // The future is kept rather than awaited, because time here moves only when the test advances
    // it.
    const QFuture<http::HttpResponse> answer = patient.send(getOf(QStringLiteral("/trickle")));
    // Steps of 20 s stay below the 30 s receive limit, so that limit does not fire. Thirty steps
    // add up to the 10 minute total, and the 15 minutes leave room to notice if it is missed.
    ASSERT_TRUE(trickled.stepUntil(
        timers, 20s, [&] { return answer.isFinished(); }, 15min));
    const auto error = test::errorOf<HttpError>(answer);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpError::Kind::TotalTimeout);
    EXPECT_EQ(error->message(), QStringLiteral("The request took too long to complete."));
    EXPECT_EQ(timers.now(), 10min);
    // The finished request must leave no timer running, neither the total one nor the one for
    // receiving.
    EXPECT_EQ(timers.activeCount(), 0);
}

TEST_F(HttpClientTest, TheErrorHookCanSendTheRequestAgain)
{
    server.on("GET", "/api/flaky", [&](const auto& request, auto& response) {
        response.status = request.header("X-Attempt") == "2" ? 200 : 401;
    });
    server.start();
    auto& hooked = client();
    int hookCalls = 0;
    // Runs when a request fails, and the future it returns decides the caller's result: an
    // exceptional one passes the error on, while a new send puts its own answer in its place.
    hooked.setErrorHook([&](const HttpError& error, const HttpRequest& request) {
        ++hookCalls;
        if (error.status() != 401 || request.extra.contains(QStringLiteral("again")))
            return QtFuture::makeExceptionalFuture<http::HttpResponse>(std::make_exception_ptr(error));
        // The request arrives as const, so a copy is marked. If the second try failed with 401
        // too, the hook would find the mark and pass the error on instead of sending for ever.
        HttpRequest again = request;
        again.extra.insert(QStringLiteral("again"), true);
        again.setHeader("X-Attempt", "2");
        return hooked.send(again);
    });

    EXPECT_EQ(test::await(hooked.send(getOf(QStringLiteral("/flaky")))).status, 200);
    // The first answer, 401, calls the hook once; the second, 200, is no error and does not call
    // it, though the server has seen two requests.
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(server.countOf("/api/flaky"), 2);
}

} // namespace
