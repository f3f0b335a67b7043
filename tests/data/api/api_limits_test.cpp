/*
 * Checks how the client bounds an answer in size and time, and where it keeps and reads large
 * ones. For the size limits the server declares a length one byte too long and then holds the body
 * back, so a refusal has to come from the declared length alone. The deadline of a slow download
 * is reached on a virtual clock instead of by waiting. The remaining tests follow a small sync
 * answer: a push is parsed on another thread, and a pull stays in a file until its last owner lets
 * go.
 */
#include "api_test_fixture.h"
#include "failures.h"
#include "fake_timers.h"
#include "trickled_answer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using namespace tavrik;
using namespace std::chrono_literals;
using api::ApiClient;
using http::HttpError;

namespace {

// A hostile server: the sync's answers say they are larger than a sync may bring, and pictures come one
// byte at a time. The client's timers run on a virtual clock.
class ApiLimitsTest : public ApiTestBase {
protected:
    ApiLimitsTest()
    {
        for (const char* method : {"GET", "POST"}) {
            server.on(method, "/api/v1/sync/", [this](const auto&, httplib::Response& response) {
                if (answerSmall) {
                    test::LocalHttpServer::reply(response, 200, {{"seq", 1}});
                    return;
                }
                // No byte of the body is sent: the provider waits until the test is over, then
                // returns false to end the response. A client that wanted to read before judging
                // the size would be left waiting.
                response.set_content_provider(ApiClient::maxSyncAnswerBytes + 1, "application/json",
                                              [this](size_t, size_t, httplib::DataSink&) {
                                                  server.waitForRelease();
                                                  return false;
                                              });
            });
        }
        server.on("GET", "/pictures/.*", [this](const auto&, auto& response) { trickled.answer(response); });
        // Makes a handler for a given length. The length is captured by value because the handler
        // runs long after this function has returned.
        const auto declaring = [this](qint64 length) {
            return [this, length](const auto&, httplib::Response& response) {
                response.set_content_provider(length, "application/json",
                                              [this](size_t, size_t, httplib::DataSink&) {
                                                  server.waitForRelease();
                                                  return false;
                                              });
            };
        };
        // Lists and sign-ins fall under the limit for ordinary answers, speech and files under the
        // one for downloads.
        server.on("GET", "/api/v1/people/", declaring(ApiClient::maxAnswerBytes + 1));
        server.on("POST", "/api/v1/auth/email/verify/", declaring(ApiClient::maxAnswerBytes + 1));
        server.on("POST", "/api/v1/tts/", declaring(ApiClient::maxDownloadBytes + 1));
        server.on("GET", "/files/huge", declaring(ApiClient::maxDownloadBytes + 1));
    }
    // Lets the held handlers go while the members they use are still there, before the base class
    // and its server are taken down.
    ~ApiLimitsTest() override { server.release(); }

    ApiClient& limitedClient() { return client({.timers = &timers}); }

    test::FakeTimerFactory timers;
    test::TrickledAnswer trickled;
    // Atomic because the test sets it while the handlers read it from the server's side.
    std::atomic<bool> answerSmall = false;
};

// Drops the result so that calls of different types fit in one table. A failure skips the
// continuation and passes on to the returned future, so errorOf still sees it.
template <class T>
QFuture<void> voidOf(QFuture<T> future)
{
    return future.then([](const T&) {});
}

} // namespace

TEST_F(ApiLimitsTest, SyncAnswersPastTheirLimitAreRefusedBeforeTheyAreRead)
{
    const auto pushed = test::errorOf<HttpError>(limitedClient().push(R"({"mutations":[]})"));
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->kind(), HttpError::Kind::TooLarge);
    const auto pulled = test::errorOf<HttpError>(limitedClient().pull(0));
    ASSERT_TRUE(pulled);
    EXPECT_EQ(pulled->kind(), HttpError::Kind::TooLarge);
    EXPECT_EQ(ApiClient::describe(*pulled), QStringLiteral("The server's answer is too large."));
}

// Reading and freeing a push's answer, which answers thousands of changes, must leave the window's thread
// free.
TEST_F(ApiLimitsTest, APushAnswerIsReadOffTheCallingThread)
{
    answerSmall = true;
    QThread* readOn = nullptr;
    // With Launch::Sync the continuation runs on the thread that finishes the push, so the thread
    // noted here is the one that delivered the parsed answer.
    const QFuture<void> after =
        limitedClient()
            .push(R"({"mutations":[]})")
            .then(QtFuture::Launch::Sync, [&](const std::shared_ptr<const Json>& json) {
                readOn = QThread::currentThread();
                EXPECT_EQ(json->at("seq"), 1);
            });
    // readOn is a plain local written by the continuation, so it may be looked at only once this
    // future has finished.
    test::await(after);
    EXPECT_NE(readOn, nullptr);
    EXPECT_NE(readOn, QThread::currentThread());
}

// A pull's answer, which can hold a whole account, is kept unread on disk for the store to read as a stream,
// and nothing of it stays behind once it is let go; what a killed program left is cleared by the next pull,
// while a file still being written is not.
TEST_F(ApiLimitsTest, APullAnswerIsKeptUnreadUntilItIsLetGoAndAbandonedOnesAreCleared)
{
    answerSmall = true;
    QTemporaryDir temp;
    const QDir kept(temp.path());
    // Leaves an unfinished JSON file behind, as an interrupted pull would, and sets its time back
    // by the given age.
    const auto plant = [&](const QString& name, qint64 ageSeconds) {
        QFile file(kept.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"seq\":");
        // Written out first, or the write at closing would make the file new again.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                     QFileDevice::FileModificationTime));
    };
    // Age is what tells the two apart: two hours counts as abandoned, five seconds as still being
    // written.
    plant(QStringLiteral("tavrik-pull-abandoned.json"), 2 * 60 * 60);
    plant(QStringLiteral("tavrik-pull-receiving.json"), 5);
    // Temporary files go to TMPDIR, so the pull is sent to the test's own folder. The setting
    // belongs to the whole process and is put back as soon as the pull is done.
    const QByteArray formerTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    std::shared_ptr<const http::KeptBody> answer = test::await(limitedClient().pull(3));
    qputenv("TMPDIR", formerTemp);
    ASSERT_TRUE(answer);
    EXPECT_EQ(Json::parse(answer->open()->readAll().toStdString()), Json({{"seq", 1}}));
    // The recent file and this answer's own; the abandoned one is already gone.
    EXPECT_EQ(kept.entryList(QDir::Files).size(), 2);
    // This was the last owner, so the answer's file must go with it and leave just the recent one.
    answer.reset();
    EXPECT_EQ(kept.entryList(QDir::Files), QStringList{QStringLiteral("tavrik-pull-receiving.json")});
}

TEST_F(ApiLimitsTest, APictureTrickledByteByByteFailsAtTheDownloadDeadlineAndLeavesNoFile)
{
    QTemporaryDir dir;
    ApiClient& api = limitedClient();
    const QString url = server.origin() + QStringLiteral("/pictures/photo.png");
    const QFuture<void> saving =
        api.downloadTo(url, dir.filePath(QStringLiteral("photo.png")), 20 * 1024 * 1024);
    // Moves the virtual clock on until the download ends, for at most 30 minutes of its time.
    // Bytes keep arriving, so it is the limit on the whole transfer that has to stop it, which the
    // kind of error confirms.
    ASSERT_TRUE(trickled.stepUntil(
        timers, 20s, [&] { return saving.isFinished(); }, 30min));
    const auto error = test::errorOf<HttpError>(saving);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpError::Kind::TotalTimeout) << error->what();
    // The clock stands exactly at the total limit, so the download failed neither before it nor at
    // some later step.
    EXPECT_EQ(timers.now(), ApiClient::Timeouts().download.total);
    // The partial file may be removed shortly after the future fails, hence the wait. Hidden files
    // count too, so one left under a hidden name would be found.
    EXPECT_TRUE(test::waitUntil([&] { return QDir(dir.path()).isEmpty(QDir::Files | QDir::Hidden); }));
}

TEST_F(ApiLimitsTest, EveryOtherAnswerHasALimitAndOnePastItIsRefusedUnreadChangingNothing)
{
    ApiClient& api = limitedClient();
    const std::vector<std::pair<const char*, std::function<QFuture<void>()>>> calls{
        {"a list", [&] { return voidOf(api.people()); }},
        {"a sign-in", [&] { return voidOf(api.verifyEmailCode("a@example.com", "123456")); }},
        {"speech", [&] { return voidOf(api.tts("hello")); }},
        {"a download", [&] { return voidOf(api.download(server.origin() + "/files/huge")); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        const auto error = test::errorOf<HttpError>(call());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), HttpError::Kind::TooLarge);
        EXPECT_EQ(ApiClient::describe(*error), QStringLiteral("The server's answer is too large."));
    }
    // One of the refused answers was to a sign-in, and it must leave neither a session nor a
    // stored token.
    EXPECT_FALSE(api.isSignedIn());
    EXPECT_FALSE(stored("access"));
    EXPECT_FALSE(stored("refresh"));
}
