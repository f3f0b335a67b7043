/*
 * Checks how a version record becomes an offered update, and how the request for it behaves when
 * the server fails. appUpdateFrom gets JSON text directly and may throw; checkForUpdate runs
 * against a local server and turns each failure tested here into an empty result with a line in
 * the debug log. Time-outs run on fake timers that the tests advance by hand, so minutes pass at
 * once, while waitUntil covers the real network traffic.
 */
#include "data/update/app_update.h"
#include "data/update/update_check.h"

#include "async.h"
#include "debug_log.h"
#include "fake_timers.h"
#include "local_http_server.h"
#include "test_files.h"
#include "test_server/test_server.h"
#include "test_server/update_offer.h"
#include "trickled_answer.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

namespace tavrik::update {
namespace {

using namespace std::chrono_literals;

// The capitals in the digest are expected back unchanged, so the record's text is passed on as it
// stands.
const Json download = {{"url", "https://example.com/tavrik.zip"}, {"sha256", "AB12"}};
const Json otherPlatform = {{"url", "https://example.com/Tavrik.zip"},
                            {"installer", {{"url", "https://example.com/setup.exe"}, {"sha256", "cd"}}}};

TEST(AppUpdateRecord, AnUpdateOnlyForANewerBuildWithADownload)
{
    // `offered` is the build expected in the update, or nullopt when the record must give none.
    struct Case {
        const char* name;
        Json record;
        qint64 localBuild;
        std::optional<qint64> offered;
    };
    // Newer means strictly greater once the fraction is dropped: 42.7 becomes 42 and beats 41,
    // while 41 against 41 gives nothing. A record without a build counts as 0, which does not beat
    // a local 0. A digest of one blank is treated like a missing one, so no download is offered
    // that could not be checked.
    const std::vector<Case> cases{
        {"newer build", {{"build", 42}, {"linux", download}}, 41, 42},
        {"fraction dropped", {{"build", 42.7}, {"linux", download}}, 41, 42},
        {"same build", {{"build", 41}, {"linux", download}}, 41, std::nullopt},
        {"older build", {{"build", 40}, {"linux", download}}, 41, std::nullopt},
        {"no download", {{"build", 42}}, 41, std::nullopt},
        {"download not an object", {{"build", 42}, {"linux", "x"}}, 41, std::nullopt},
        {"download without url", {{"build", 42}, {"linux", {{"sha256", "ab"}}}}, 41, std::nullopt},
        {"download without digest",
         {{"build", 42}, {"linux", {{"url", "https://x/a.zip"}}}},
         41,
         std::nullopt},
        {"empty digest",
         {{"build", 42}, {"linux", {{"url", "https://x/a.zip"}, {"sha256", " "}}}},
         41,
         std::nullopt},
        {"only another platform's download", {{"build", 42}, {"windows", otherPlatform}}, 41, std::nullopt},
        {"this platform beside another",
         {{"build", 42}, {"windows", otherPlatform}, {"linux", download}},
         41,
         42},
        {"no build counts as 0", {{"linux", download}}, 0, std::nullopt},
        {"unknown local build counts as 0", {{"build", 1}, {"linux", download}}, 0, 1},
        {"not an object", Json::array({1, 2}), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto update = appUpdateFrom(QByteArray::fromStdString(c.record.dump()), c.localBuild);
        // Stops the test on a mismatch, so `offered` is known to hold a value where it is
        // dereferenced below.
        ASSERT_EQ(update.has_value(), c.offered.has_value()) << c.name;
        if (update) {
            EXPECT_EQ(update->build, *c.offered) << c.name;
        }
    }
}

TEST(AppUpdateRecord, FieldsComeFromTheRecordAndWrongTypesThrow)
{
    const Json record = {{"version", "2.0.0"}, {"build", 7}, {"notes", "Faster"}, {"linux", download}};
    EXPECT_EQ(appUpdateFrom(QByteArray::fromStdString(record.dump()), 1),
              (AppUpdate{"2.0.0", 7, "Faster", "https://example.com/tavrik.zip", "AB12"}));
    // Version and notes are optional and come back as empty strings; only the build and the
    // download decide whether there is an update.
    const Json minimal = {{"build", 7}, {"linux", {{"url", "https://example.com/a.zip"}, {"sha256", "ab"}}}};
    EXPECT_EQ(appUpdateFrom(QByteArray::fromStdString(minimal.dump()), 1),
              (AppUpdate{"", 7, "", "https://example.com/a.zip", "ab"}));
    // Text that is no JSON gives no update and does not throw, unlike the well-formed records of
    // wrong types below.
    EXPECT_EQ(appUpdateFrom("<html>", 1), std::nullopt);

    // Build 7 is newer than 1 throughout, so none of these is passed over for its age. The third
    // has a number as url and no digest: the wrong type throws, although a missing digest alone
    // would quietly give no update.
    for (const Json& bad :
         {Json{{"build", "7"}, {"linux", download}}, Json{{"build", 7}, {"notes", 5}, {"linux", download}},
          Json{{"build", 7}, {"linux", {{"url", 5}}}},
          Json{{"build", 7}, {"linux", {{"url", "u"}, {"sha256", true}}}}})
        EXPECT_THROW(appUpdateFrom(QByteArray::fromStdString(bad.dump()), 1), std::runtime_error)
            << bad.dump();
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override { server.start(); }
    void TearDown() override { server.stop(); }

    // Runs one check to its end. No fake time passes here, so an answer or a network error must
    // finish it, not a time-out.
    std::optional<AppUpdate> checked(qint64 localBuild)
    {
        auto future =
            checkForUpdate(QUrl(QString::fromStdString(server.apiBase())), localBuild, &context, &timers);
        EXPECT_TRUE(test::waitUntil([&] { return future.isFinished(); }));
        // result() would block on an unfinished future, so a check that hangs fails the
        // expectation above and returns empty.
        return future.isFinished() ? future.result() : std::nullopt;
    }

    // Members are destroyed in reverse order, so `context` goes before the timers and the server
    // that a check was given.
    testserver::TestServer server;
    test::FakeTimerFactory timers;
    QObject context;
};

TEST_F(UpdateCheckTest, AsksTheServerWithoutCredentials)
{
    server.setAppVersion({{"version", "2.0.0"}, {"build", 42}, {"linux", download}});
    const auto update = checked(41);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->version, "2.0.0");
    EXPECT_FALSE(server.lastRequest("/app/version/")->header("Authorization").has_value());
    // The server still offers 42, which is not newer than a local 42.
    EXPECT_EQ(checked(42), std::nullopt);
}

TEST_F(UpdateCheckTest, TheLocalServerOffersTheRecordAndArchivesOfAFolder)
{
    QTemporaryDir folder;
    // The file name in the url must match the archive put into the folder below, which the server
    // hands out under /downloads/.
    const std::string url = server.origin() + "/downloads/tavrik-2.0.tar.gz";
    const Json record = {{"build", 2}, {"linux", {{"url", url}, {"sha256", "ab"}}}};
    ASSERT_TRUE(test::writeFile(folder.filePath("version.json"), QByteArray::fromStdString(record.dump())));
    ASSERT_TRUE(test::writeFile(folder.filePath("tavrik-2.0.tar.gz"), "archive"));
    // The return value is an error text, empty on success.
    EXPECT_EQ(testserver::offerUpdatesFrom(server, folder.path()), "");
    const auto update = checked(1);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->zipUrl.toStdString(), url);
    QNetworkAccessManager network;
    // Fetches the url from the record itself, to show that the offered archive can really be
    // downloaded.
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(update->zipUrl)));
    ASSERT_TRUE(test::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->readAll(), "archive");
    delete reply;

    // Valid JSON, but an array, so the folder is refused with a reason.
    ASSERT_TRUE(test::writeFile(folder.filePath("version.json"), "[1]"));
    EXPECT_TRUE(testserver::offerUpdatesFrom(server, folder.path()).contains("no JSON object"));
}

TEST_F(UpdateCheckTest, FailuresGiveNoUpdateAndADebugLine)
{
    test::DebugLog log;
    // The build as a string makes the parser throw; the check has to catch that and log it.
    server.setAppVersion({{"build", "42"}, {"linux", download}});
    EXPECT_EQ(checked(1), std::nullopt);
    // The record is valid again, so the status 500 is the only cause of the second failure.
    server.setAppVersion({{"build", 42}, {"linux", download}});
    server.respondWith(500, {{"detail", "down"}}, {.pathPrefix = "/app/version/"});
    EXPECT_EQ(checked(1), std::nullopt);
    EXPECT_EQ(log.linesStartingWith("update check: ").size(), 2) << log.lines().join('\n').toStdString();
}

TEST_F(UpdateCheckTest, AServerThatNeverAnswersTimesOutAfterTenSeconds)
{
    server.setAppVersion({{"build", 42}, {"linux", download}});
    server.delayResponses(10min, {.pathPrefix = "/app/version/"});
    auto future = checkForUpdate(QUrl(QString::fromStdString(server.apiBase())), 1, &context, &timers);
    // Fake time may move only once the request is under way; advanced earlier, it would pass
    // before there is anything to time out.
    ASSERT_TRUE(test::waitUntil([&] { return server.requestCount("/app/version/") > 0; }));
    test::drainEvents();
    // One second short of the limit, so the check must still be waiting. If the time-out is armed
    // only after this step, the loop below needs ten steps of 1 s to reach it, otherwise one.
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

// A hostile server's version record: one that comes a byte at a time for ever, one larger than any
// record. Neither is read past its bound.
TEST(UpdateCheckBounds, ARecordTrickledOrPastItsLimitGivesNoUpdate)
{
    test::DebugLog log;
    test::LocalHttpServer server;
    test::TrickledAnswer trickled;
    // Atomic because the server's handler reads it on another thread while the test sets it
    // between the two checks.
    std::atomic<bool> huge = false;
    server.on("GET", "/api/v1/app/version/", [&](const auto&, httplib::Response& response) {
        if (!huge) {
            trickled.answer(response);
            return;
        }
        // Announces one byte more than the limit and then sends no body, so the client can refuse
        // only by the announced length.
        response.set_content_provider(maxVersionRecordBytes + 1, "application/json",
                                      [&](size_t, size_t, httplib::DataSink&) {
                                          // Holds the answer open until release() at the end of
                                          // the test; returning false then breaks it off.
                                          server.waitForRelease();
                                          return false;
                                      });
    });
    server.start();
    test::FakeTimerFactory timers;
    QObject context;
    const QUrl apiBase(server.origin() + QStringLiteral("/api/v1"));

    auto slow = checkForUpdate(apiBase, 1, &context, &timers);
    ASSERT_TRUE(trickled.stepUntil(
        timers, 5s, [&] { return slow.isFinished(); }, 2min));
    EXPECT_EQ(slow.result(), std::nullopt);
    // The check ends exactly at the deadline for the whole record, although bytes kept coming.
    // Steps of 5 s stay below the ten seconds of silence that the test above allows, so that
    // time-out is not what ended it.
    EXPECT_EQ(timers.now(), versionRecordDeadline);

    huge = true;
    auto large = checkForUpdate(apiBase, 1, &context, &timers);
    // The timers stand still here, so no deadline can be the reason for the end.
    ASSERT_TRUE(test::waitUntil([&] { return large.isFinished(); }));
    EXPECT_EQ(large.result(), std::nullopt);
    // One line for each check, in order, and the texts differ, which shows that each was stopped
    // by its own bound.
    EXPECT_EQ(log.linesStartingWith("update check: ").join('\n'),
              "update check: The request took too long to complete.\n"
              "update check: The server's answer is too large.");
    // Lets the handler blocked in waitForRelease return before the server is destroyed.
    server.release();
}

} // namespace
} // namespace tavrik::update
