#include "data/auth/loopback_listener.h"

#include "async.h"
#include "fake_timers.h"

#include <gtest/gtest.h>

#include <QTcpSocket>

using namespace tavrik;
using namespace tavrik::auth;

namespace {

class LoopbackListenerTest : public testing::Test {
protected:
    // The callbacks are set before listening starts, so no request can arrive without them.
    void SetUp() override
    {
        listener.setOnRequest([this] { ++requests; });
        listener.setOnRedirect([this](std::optional<QString> code) { redirects.push_back(code); });
        listener.listen();
    }

    std::unique_ptr<QTcpSocket> connectToListener()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), listener.port());
        EXPECT_TRUE(test::waitUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }));
        return socket;
    }

    // Everything the listener answers, up to the moment it closes the connection.
    QByteArray exchange(const QByteArray& request)
    {
        auto socket = connectToListener();
        socket->write(request);
        QByteArray answer;
        // Reading inside the condition gathers the answer as it arrives. The listener closes the
        // connection after answering, so the disconnect marks the end; on a timeout the bytes
        // received so far are returned.
        test::waitUntil([&] {
            answer += socket->readAll();
            return socket->state() == QAbstractSocket::UnconnectedState;
        });
        // Picks up what is still buffered after the last pass of the loop.
        return answer + socket->readAll();
    }

    static QByteArray get(const QByteArray& target)
    {
        return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    }

    // Declared before the listener, which receives it in its constructor.
    test::FakeTimerFactory timers;
    LoopbackListener listener{QStringLiteral("s1"), timers};
    int requests = 0;
    // One entry for each call of the redirect callback; an empty optional stands for a denial.
    std::vector<std::optional<QString>> redirects;
};

TEST_F(LoopbackListenerTest, OnlyTheRedirectWithTheExpectedStateCounts)
{
    struct Case {
        QByteArray request;
        QByteArray statusLine;
        QByteArray page; // empty: no page
    };
    // A wrong path, a wrong method, or a query with neither code nor error gets a bare 404. A code
    // or error whose state is missing, different or given twice gets the cancelled page, yet the
    // callback stays silent. The repeated state is turned down even though its first value is the
    // right one.
    const Case ignored[] = {
        {get("/favicon.ico"), "HTTP/1.1 404 Not Found", ""},
        {get("/"), "HTTP/1.1 404 Not Found", ""},
        {get("/?state=s1"), "HTTP/1.1 404 Not Found", ""},
        {get("/cb?state=s1&code=c"), "HTTP/1.1 404 Not Found", ""},
        {"POST /?state=s1&code=c HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 404 Not Found", ""},
        {get("/?code=c"), "HTTP/1.1 200 OK", "Sign-in cancelled"},
        {get("/?state=forged&code=c"), "HTTP/1.1 200 OK", "Sign-in cancelled"},
        {get("/?state=forged&error=access_denied"), "HTTP/1.1 200 OK", "Sign-in cancelled"},
        {get("/?state=s1&state=forged&code=c"), "HTTP/1.1 200 OK", "Sign-in cancelled"},
        {get("/?state=%3Cscript%3E&code=%3Cb%3E"), "HTTP/1.1 200 OK", "Sign-in cancelled"},
    };
    for (const Case& c : ignored) {
        const QByteArray answer = exchange(c.request);
        EXPECT_TRUE(answer.startsWith(c.statusLine)) << c.request.toStdString() << answer.toStdString();
        EXPECT_TRUE(answer.contains("\r\nConnection: close\r\n")) << c.request.toStdString();
        if (c.page.isEmpty())
            EXPECT_TRUE(answer.endsWith("Content-Length: 0\r\nConnection: close\r\n\r\n"));
        else
            EXPECT_TRUE(answer.endsWith("<h2>" + c.page + "</h2></body></html>")) << answer.toStdString();
        // Holds for the percent-encoded markup too: neither its decoded form nor a forged state
        // may appear in the page.
        EXPECT_FALSE(answer.contains("script") || answer.contains("<b>") || answer.contains("forged"));
    }
    EXPECT_TRUE(redirects.empty());
    // Ignored requests still reach the request callback, which is separate from the redirect.
    EXPECT_EQ(requests, int(std::size(ignored)));

    // The code is delivered percent-decoded: 4%2F0Ab-c becomes 4/0Ab-c. The extra scope parameter
    // does no harm.
    const QByteArray answer = exchange(get("/?state=s1&code=4%2F0Ab-c&scope=openid"));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(answer.contains("\r\nContent-Type: text/html; charset=utf-8\r\n"));
    EXPECT_TRUE(
        answer.contains("<body style=\"font-family:sans-serif;text-align:center;padding-top:60px\">"
                        "<h2>Signed in</h2><p>You can close this tab and return to Tavrik.</p></body>"));
    ASSERT_EQ(redirects.size(), 1u);
    EXPECT_EQ(redirects[0], QStringLiteral("4/0Ab-c"));

    // Once the redirect came, a replay cannot deliver a second code.
    EXPECT_TRUE(exchange(get("/?state=s1&code=again")).contains("<h2>Sign-in cancelled</h2></body>"));
    EXPECT_EQ(redirects.size(), 1u);
}

TEST_F(LoopbackListenerTest, DenialWithTheExpectedStateEndsAsCancelled)
{
    // An empty code is treated like an explicit error.
    for (const QByteArray& target :
         {QByteArray("/?state=s1&error=access_denied"), QByteArray("/?state=s1&code=")}) {
        // A listener accepts one redirect and no more, so each target needs its own.
        LoopbackListener fresh(QStringLiteral("s1"), timers);
        std::vector<std::optional<QString>> ended;
        fresh.setOnRedirect([&](std::optional<QString> code) { ended.push_back(code); });
        fresh.listen();
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), fresh.port());
        // The socket buffers data written while it is still connecting and sends it once
        // connected.
        socket.write(get(target));
        QByteArray answer;
        ASSERT_TRUE(test::waitUntil([&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        }));
        EXPECT_TRUE(answer.contains("<h2>Sign-in cancelled</h2></body>")) << target.toStdString();
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0], std::nullopt);
    }
}

TEST_F(LoopbackListenerTest, OversizedRequestIsRefusedAndTheWaitGoesOn)
{
    // The padding alone reaches the limit and the text before it goes over. No blank line ends the
    // request, so the refusal must come from the size and cannot wait for complete headers.
    const QByteArray huge = "GET /?state=s1&code=" + QByteArray(LoopbackListener::maxRequestBytes, 'a');
    EXPECT_TRUE(exchange(huge).startsWith("HTTP/1.1 431 "));
    EXPECT_TRUE(redirects.empty());
    // A refused request does not count as a request.
    EXPECT_EQ(requests, 0);

    exchange(get("/?state=s1&code=c"));
    EXPECT_EQ(redirects.size(), 1u);
}

TEST_F(LoopbackListenerTest, UnfinishedRequestIsDroppedAfterTheReadDeadline)
{
    auto socket = connectToListener();
    // State and code are right, but the blank line that ends the headers is missing, so the
    // listener may not act on them yet.
    socket->write("GET /?state=s1&code=c HTTP/1.1\r\n");
    // The listener must have accepted the connection and started its deadline before the clock
    // moves, or the advance would not count towards it.
    test::drainEvents();
    // One millisecond short of the deadline the connection must still be open; the next
    // millisecond ends it.
    timers.advance(LoopbackListener::readDeadline - std::chrono::milliseconds(1));
    test::drainEvents();
    EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);

    timers.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(test::waitUntil([&] { return socket->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(redirects.empty());
}

TEST_F(LoopbackListenerTest, CloseFreesThePortAndDropsOpenConnections)
{
    const quint16 port = listener.port();
    auto socket = connectToListener();
    // Leaves the request unfinished, so closing happens while the listener is still reading from
    // this connection.
    socket->write("GET / HT");
    test::drainEvents();
    listener.close();
    EXPECT_TRUE(test::waitUntil([&] { return socket->state() == QAbstractSocket::UnconnectedState; }));

    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), port);
    // A refused connection proves that nothing listens on the old port any more.
    EXPECT_TRUE(test::waitUntil([&] { return probe.error() == QAbstractSocket::ConnectionRefusedError; }));
}

TEST_F(LoopbackListenerTest, AFloodOfConnectionsIsCappedAndTheRedirectStillGetsThrough)
{
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (qsizetype i = 0; i < LoopbackListener::maxConnections; ++i) {
        idle.push_back(connectToListener());
        // A partial request keeps the connection waiting for more, so it holds its place. Draining
        // after each one lets the listener take them in before the next arrives.
        idle.back()->write("GET /?state=s1");
        test::drainEvents();
    }
    QTcpSocket extra;
    extra.connectToHost(QStringLiteral("127.0.0.1"), listener.port());
    // The system may complete the connection before the listener drops it. The state has already
    // left unconnected when the wait begins, so returning to it means the listener turned the
    // socket away.
    EXPECT_TRUE(test::waitUntil([&] { return extra.state() == QAbstractSocket::UnconnectedState; }));
    for (const auto& socket : idle)
        EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);

    // One of them goes away; the browser's redirect then gets the freed place while seven stay open.
    idle.pop_back();
    // The listener has to notice the disconnect before the next connection arrives, or that one
    // would still be over the limit.
    test::drainEvents();
    const QByteArray answer = exchange(get("/?state=s1&code=c"));
    EXPECT_TRUE(answer.contains("<h2>Signed in</h2>"));
    ASSERT_EQ(redirects.size(), 1u);
    EXPECT_EQ(redirects[0], QStringLiteral("c"));
    // Neither the unfinished requests nor the rejected connection were counted.
    EXPECT_EQ(requests, 1);
}

} // namespace
