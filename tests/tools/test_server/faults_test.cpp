/*
 * Checks the faults that a test can order from the server: error answers, HTML pages, dropped
 * connections, delays and refused refreshes. A fault is set on the server object directly and then
 * seen through ordinary requests. It is limited by path prefix, method and number of uses, or
 * lasts until clearFaults() when no number is given.
 */
#include "server_fixture.h"

#include <thread>

namespace tavrik::testserver::test {

namespace {

class FaultsTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        ann = server.createSignedInUser("ann@example.com");
    }

    SignedInUser ann;
};

TEST_F(FaultsTest, AnErrorAnswerIsScopedToItsPathMethodAndCount)
{
    server.respondWith(503, {{"detail", Json::array({"Down for", "maintenance"})}},
                       {.pathPrefix = "/sync/", .method = "GET", .times = 1});
    // Another path passes untouched and doesn't use up the single failure meant for /sync/.
    EXPECT_EQ(get("/auth/me/", ann.tokens.access)->status, 200);
    const auto failed = get("/sync/?since=0", ann.tokens.access);
    EXPECT_EQ(failed->status, 503);
    EXPECT_EQ(json(failed)["detail"][1], "maintenance");
    EXPECT_EQ(get("/sync/?since=0", ann.tokens.access)->status, 200);
    // Counts the request answered with 503 as well as the one that succeeded.
    EXPECT_EQ(server.requestCount("/api/v1/sync/"), 2);
}

TEST_F(FaultsTest, HtmlPagesDroppedConnectionsAndDelaysReachTheClient)
{
    // A page with status 200, as a network's sign-in portal gives, so a client can't tell it from
    // an answer by status alone.
    server.respondWithHtml({.pathPrefix = "/auth/me/", .times = 1});
    const auto portal = get("/auth/me/", ann.tokens.access);
    EXPECT_EQ(portal->status, 200);
    EXPECT_NE(portal->get_header_value("Content-Type").find("text/html"), std::string::npos);

    server.dropConnections({.pathPrefix = "/auth/me/", .times = 1});
    const auto dropped = get("/auth/me/", ann.tokens.access);
    // No answer at all, so the result is empty and has no status to read.
    EXPECT_FALSE(dropped);

    server.delayResponses(std::chrono::milliseconds(400), {.pathPrefix = "/auth/me/"});
    // 100 ms, shorter than the 400 ms delay, so the client gives up first. The 5 seconds are
    // restored below for the normal request.
    client->set_read_timeout(0, 100 * 1000);
    EXPECT_FALSE(get("/auth/me/", ann.tokens.access));
    server.clearFaults();
    client->set_read_timeout(5, 0);
    EXPECT_EQ(get("/auth/me/", ann.tokens.access)->status, 200);
}

TEST_F(FaultsTest, ARefusedRefreshKeepsRefusingUntilCleared)
{
    server.refuseRefresh(400);
    EXPECT_EQ(post("/auth/token/refresh/", {{"refresh", ann.tokens.refresh}})->status, 400);
    server.clearFaults();
    // The same token works now, so the refusals did not use it up.
    EXPECT_EQ(post("/auth/token/refresh/", {{"refresh", ann.tokens.refresh}})->status, 200);
}

TEST_F(FaultsTest, StoppingWaitsNeitherForIdleConnectionsNorForDelays)
{
    // Leaves the connection open and idle after the answer, the first thing that stop() must not
    // wait for.
    client->set_keep_alive(true);
    EXPECT_EQ(get("/auth/me/", ann.tokens.access)->status, 200);
    server.delayResponses(std::chrono::seconds(30), {.pathPrefix = "/sync/"});
    // Holds a second request inside the 30 second delay, on its own client and thread because the
    // call blocks.
    std::thread waiting([this] {
        httplib::Client other("127.0.0.1", server.port());
        other.Get("/api/v1/sync/", bearer(ann.tokens.access));
    });
    // Waits until the delayed request has reached the server, as stopping earlier would not test
    // the delay. The deadline keeps a lost request from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server.requestCount("/sync/") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();

    const auto started = std::chrono::steady_clock::now();
    server.stop();
    // Inside the measured time, so the delayed client must be let go within the 2 seconds too.
    waiting.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

} // namespace

} // namespace tavrik::testserver::test
