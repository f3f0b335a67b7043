#include "data/update/app_update.h"
#include "data/update/update_check.h"

#include "async.h"
#include "debug_log.h"
#include "fake_timers.h"
#include "test_server/test_server.h"

#include <gtest/gtest.h>

namespace tavrik::update {
namespace {

using namespace std::chrono_literals;

const Json download = {{"url", "https://example.com/tavrik.zip"}, {"sha256", "AB12"}};

TEST(AppUpdateRecord, AnUpdateOnlyForANewerBuildWithADownload)
{
    struct Case {
        const char* name;
        Json record;
        qint64 localBuild;
        std::optional<qint64> offered;
    };
    const std::vector<Case> cases{
        {"newer build", {{"build", 42}, {"windows", download}}, 41, 42},
        {"fraction dropped", {{"build", 42.7}, {"windows", download}}, 41, 42},
        {"same build", {{"build", 41}, {"windows", download}}, 41, std::nullopt},
        {"older build", {{"build", 40}, {"windows", download}}, 41, std::nullopt},
        {"no download", {{"build", 42}}, 41, std::nullopt},
        {"download not an object", {{"build", 42}, {"windows", "x"}}, 41, std::nullopt},
        {"download without url", {{"build", 42}, {"windows", {{"sha256", "ab"}}}}, 41, std::nullopt},
        {"no build counts as 0", {{"windows", download}}, 0, std::nullopt},
        {"unknown local build counts as 0", {{"build", 1}, {"windows", download}}, 0, 1},
        {"not an object", Json::array({1, 2}), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto update = appUpdateFrom(QByteArray::fromStdString(c.record.dump()), c.localBuild);
        ASSERT_EQ(update.has_value(), c.offered.has_value()) << c.name;
        if (update) {
            EXPECT_EQ(update->build, *c.offered) << c.name;
        }
    }
}

TEST(AppUpdateRecord, FieldsComeFromTheRecordAndWrongTypesThrow)
{
    const Json record = {{"version", "2.0.0"}, {"build", 7}, {"notes", "Faster"}, {"windows", download}};
    EXPECT_EQ(appUpdateFrom(QByteArray::fromStdString(record.dump()), 1),
              (AppUpdate{"2.0.0", 7, "Faster", "https://example.com/tavrik.zip", "AB12"}));
    const Json minimal = {{"build", 7}, {"windows", {{"url", "https://example.com/a.zip"}}}};
    EXPECT_EQ(appUpdateFrom(QByteArray::fromStdString(minimal.dump()), 1),
              (AppUpdate{"", 7, "", "https://example.com/a.zip", ""}));
    EXPECT_EQ(appUpdateFrom("<html>", 1), std::nullopt);

    for (const Json& bad : {Json{{"build", "7"}, {"windows", download}},
                            Json{{"build", 7}, {"notes", 5}, {"windows", download}},
                            Json{{"build", 7}, {"windows", {{"url", 5}}}},
                            Json{{"build", 7}, {"windows", {{"url", "u"}, {"sha256", true}}}}})
        EXPECT_THROW(appUpdateFrom(QByteArray::fromStdString(bad.dump()), 1), std::runtime_error)
            << bad.dump();
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override { server.start(); }
    void TearDown() override { server.stop(); }

    std::optional<AppUpdate> checked(qint64 localBuild)
    {
        auto future =
            checkForUpdate(QUrl(QString::fromStdString(server.apiBase())), localBuild, &context, &timers);
        EXPECT_TRUE(test::waitUntil([&] { return future.isFinished(); }));
        return future.isFinished() ? future.result() : std::nullopt;
    }

    testserver::TestServer server;
    test::FakeTimerFactory timers;
    QObject context;
};

TEST_F(UpdateCheckTest, AsksTheServerWithoutCredentials)
{
    server.setAppVersion({{"version", "2.0.0"}, {"build", 42}, {"windows", download}});
    const auto update = checked(41);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->version, "2.0.0");
    EXPECT_FALSE(server.lastRequest("/app/version/")->header("Authorization").has_value());
    EXPECT_EQ(checked(42), std::nullopt);
}

TEST_F(UpdateCheckTest, FailuresGiveNoUpdateAndADebugLine)
{
    test::DebugLog log;
    server.setAppVersion({{"build", "42"}, {"windows", download}});
    EXPECT_EQ(checked(1), std::nullopt);
    server.setAppVersion({{"build", 42}, {"windows", download}});
    server.respondWith(500, {{"detail", "down"}}, {.pathPrefix = "/app/version/"});
    EXPECT_EQ(checked(1), std::nullopt);
    EXPECT_EQ(log.linesStartingWith("update check: ").size(), 2) << log.lines().join('\n').toStdString();
}

TEST_F(UpdateCheckTest, AServerThatNeverAnswersTimesOutAfterTenSeconds)
{
    server.setAppVersion({{"build", 42}, {"windows", download}});
    server.delayResponses(10min, {.pathPrefix = "/app/version/"});
    auto future = checkForUpdate(QUrl(QString::fromStdString(server.apiBase())), 1, &context, &timers);
    ASSERT_TRUE(test::waitUntil([&] { return server.requestCount("/app/version/") > 0; }));
    test::drainEvents();
    timers.advance(9s);
    test::drainEvents();
    EXPECT_FALSE(future.isFinished());
    // The time-out is armed once the client has seen its request leave, which may come a little later.
    ASSERT_TRUE(test::waitUntil([&] {
        timers.advance(1s);
        return future.isFinished();
    }));
    EXPECT_EQ(future.result(), std::nullopt);
}

} // namespace
} // namespace tavrik::update
