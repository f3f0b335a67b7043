/*
 * Checks where the test server keeps its database by default and that a server started again on
 * the same file carries on with the same accounts, tokens and data. The fixture holds the server
 * by pointer, so one test can destroy it and start another on the same path, which ServerTest with
 * its single server member does not do. A test prepares the folder, starts, stops and starts
 * again, and deletes the file while no server is running.
 */
#include "server_fixture.h"

#include "test_server/data_location.h"

#include <QTemporaryDir>

namespace tavrik::testserver::test {

namespace {

// Starts from an empty environment, so the HOME and XDG_DATA_HOME of the machine running the tests
// don't leak into the cases.
QProcessEnvironment environment(const std::vector<std::pair<QString, QString>>& values)
{
    QProcessEnvironment result;
    for (const auto& [name, value] : values)
        result.insert(name, value);
    return result;
}

// A server on a data file, restarted as scripts/run restarts it.
class DataFileTest : public ::testing::Test {
protected:
    // The client is made anew with each server, after start(), because the port may differ from
    // one run to the next.
    void startServer()
    {
        server = std::make_unique<TestServer>(path.toStdString());
        server->start();
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        client->set_read_timeout(5, 0);
    }
    void stopServer()
    {
        // Closes the client's connection before the server it leads to is destroyed.
        client.reset();
        server.reset();
    }

    httplib::Result get(const std::string& path, const std::string& token)
    {
        return client->Get(("/api/v1" + path).c_str(), {{"Authorization", "Bearer " + token}});
    }
    httplib::Result post(const std::string& path, const Json& body, const std::string& token = {})
    {
        const httplib::Headers headers =
            token.empty() ? httplib::Headers{} : httplib::Headers{{"Authorization", "Bearer " + token}};
        return client->Post(("/api/v1" + path).c_str(), headers, body.dump(), "application/json");
    }

    // Declared first because path is built from it, and destroyed last, so the folder outlives the
    // server that has its file open.
    QTemporaryDir folder;
    // The data subfolder doesn't exist yet, which is why the test calls prepareDatabaseFolder()
    // before its first start.
    QString path = folder.filePath(QStringLiteral("data/server.db"));
    std::unique_ptr<TestServer> server;
    std::unique_ptr<httplib::Client> client;
};

} // namespace

TEST(DataLocation, FollowsTheUsersDataFolder)
{
    // The trailing slash of "/x/data/" must not be doubled in the result. A relative XDG_DATA_HOME
    // falls back to HOME, and with neither variable the path is empty.
    const struct {
        const char* name;
        QProcessEnvironment environment;
        QString expected;
    } cases[] = {
        {"data home", environment({{"XDG_DATA_HOME", "/x/data/"}, {"HOME", "/home/ann"}}),
         "/x/data/tavrik-test-server/server.db"},
        {"home only", environment({{"HOME", "/home/ann"}}),
         "/home/ann/.local/share/tavrik-test-server/server.db"},
        {"relative data home is ignored", environment({{"XDG_DATA_HOME", "data"}, {"HOME", "/home/ann"}}),
         "/home/ann/.local/share/tavrik-test-server/server.db"},
        {"neither", environment({}), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(defaultDatabasePath(c.environment), c.expected) << c.name;
}

TEST_F(DataFileTest, AccountsAndDataSurviveARestartUntilTheFileIsDeleted)
{
    ASSERT_TRUE(prepareDatabaseFolder(path));
    startServer();
    const SignedInUser ann = server->createSignedInUser("ann@example.com", "Ann");
    const Json task = {{"list", "list-1"}, {"title", "Buy milk"}, {"tags", Json::array()}};
    const Json pushed = {{"mutations", Json::array({{{"entity", "task"},
                                                     {"id", "task-1"},
                                                     {"op", "upsert"},
                                                     {"data", task},
                                                     {"updated_at", "2024-05-01T10:00:00.000Z"}}})}};
    ASSERT_EQ(post("/sync/", pushed, ann.tokens.access)->status, 200);
    // Noted before the stop, to show that the sequence goes on from the file and does not begin
    // again at 0.
    const qint64 seq = server->currentSeq();
    stopServer();

    // The first server object is gone, so what the requests below find can come from the file
    // alone.
    startServer();
    EXPECT_EQ(get("/auth/me/", ann.tokens.access)->status, 200);
    const auto pulled = get("/sync/?since=0", ann.tokens.access);
    ASSERT_TRUE(pulled);
    const Json answer = Json::parse(pulled->body);
    EXPECT_EQ(answer["seq"], seq);
    ASSERT_EQ(answer["task"].size(), 1u);
    EXPECT_EQ(answer["task"][0]["title"], "Buy milk");
    // Refresh tokens are kept in the file as well as access tokens.
    EXPECT_EQ(post("/auth/token/refresh/", {{"refresh", ann.tokens.refresh}})->status, 200);
    stopServer();

    EXPECT_TRUE(removeDatabase(path));
    startServer();
    // The token is unchanged but its account went with the file, so it is refused like an unknown
    // one.
    EXPECT_EQ(get("/auth/me/", ann.tokens.access)->status, 401);
    EXPECT_EQ(server->currentSeq(), 0);
}

} // namespace tavrik::testserver::test
