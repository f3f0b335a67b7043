#include "async.h"
#include "debug_log.h"
#include "fake_voice.h"

#include "features/voice/device_stt.h"
#include "platform/http/future_support.h"

namespace tavrik::ui {
namespace {

using test::await;

TEST(DeviceSttTest, TwoStartsInitialiseTheRecognizerOnceAndListenForDictation)
{
    test::FakeSpeechRecognizer recognizer;
    DeviceStt stt(recognizer);
    QStringList heard;
    EXPECT_TRUE(await(stt.start([&](const QString& words) { heard << words; })));
    stt.stop();
    EXPECT_TRUE(await(stt.start([&](const QString& words) { heard << words; })));
    // A successful initialisation outlives stop: two starts, yet the count stays at 1.
    EXPECT_EQ(recognizer.initializations, 1);

    ASSERT_TRUE(recognizer.lastOptions);
    const voice::ListenOptions& options = *recognizer.lastOptions;
    EXPECT_EQ(options.pauseFor, std::chrono::seconds(20));
    EXPECT_EQ(options.listenFor, std::chrono::seconds(300));
    EXPECT_TRUE(options.dictation);
    EXPECT_TRUE(options.partialResults);
    EXPECT_FALSE(options.onDeviceOnly);
    EXPECT_EQ(options.sampleRate, 0);
    EXPECT_FALSE(options.cancelOnError);
    EXPECT_FALSE(options.autoPunctuation);
    EXPECT_FALSE(options.hapticFeedback);

    // Each delivery carries the whole phrase so far and reaches the handler unchanged, so a caller
    // must replace its earlier text; appending would give "buybuy milk".
    recognizer.deliver(QStringLiteral("buy"));
    recognizer.deliver(QStringLiteral("buy milk"));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("buy"), QStringLiteral("buy milk")}));
}

TEST(DeviceSttTest, ErrorsWhileListeningAreOnlyLogged)
{
    test::FakeSpeechRecognizer recognizer;
    DeviceStt stt(recognizer);
    ASSERT_TRUE(await(stt.start([](const QString&) {})));
    test::DebugLog log;
    // start has already answered true, so its future can no longer carry this error, and the log
    // is where it has to appear.
    recognizer.fail(QStringLiteral("audio device lost"));
    EXPECT_EQ(log.linesStartingWith("stt error: "),
              QStringList{QStringLiteral("stt error: audio device lost")});
}

TEST(DeviceSttTest, ARecognizerThatCannotListenAnswersFalseAndIsAskedAgainNextTime)
{
    test::FakeSpeechRecognizer recognizer;
    recognizer.available = false;
    DeviceStt stt(recognizer);
    EXPECT_FALSE(await(stt.start([](const QString&) {})));
    EXPECT_FALSE(recognizer.listening);
    recognizer.available = true;
    EXPECT_TRUE(await(stt.start([](const QString&) {})));
    // Only a success is remembered: the refused start makes the count 1, and the next start asks
    // again and makes it 2.
    EXPECT_EQ(recognizer.initializations, 2);
    EXPECT_TRUE(stt.isInitialised());
}

// A recognizer whose model is missing: its initialisation fails with the reason.
class ModelessRecognizer final : public voice::SpeechRecognizer {
public:
    int initializations = 0;
    QFuture<bool> initialize(ErrorHandler) override
    {
        ++initializations;
        return http::failedFuture<bool>(voice::VoiceCaptureError("no speech recognition model"));
    }
    QFuture<void> listen(const voice::ListenOptions&, WordsHandler) override
    {
        // Being called at all is the failure here, because start must stop once initialisation has
        // failed. The ready future lets the caller carry on instead of waiting.
        ADD_FAILURE() << "listened without a model";
        return QtFuture::makeReadyFuture();
    }
    void stop() override {}
    void cancel() override {}
};

TEST(DeviceSttTest, AFailedInitialisationIsLoggedAndAnsweredFalse)
{
    ModelessRecognizer recognizer;
    DeviceStt stt(recognizer);
    test::DebugLog log;
    EXPECT_FALSE(await(stt.init()));
    EXPECT_FALSE(await(stt.start([](const QString&) {})));
    EXPECT_EQ(log.linesStartingWith("stt init failed: "),
              QStringList(2, QStringLiteral("stt init failed: no speech recognition model")));
    // init and start each make an attempt of their own, hence two log lines and a count of 2.
    EXPECT_EQ(recognizer.initializations, 2);
}

// A recognizer that loads but cannot listen: the error reaches the caller of start.
class DeafRecognizer final : public voice::SpeechRecognizer {
public:
    // Answers true so that start gets past initialisation and the error can come from listen
    // alone.
    QFuture<bool> initialize(ErrorHandler) override { return QtFuture::makeReadyFuture(true); }
    QFuture<void> listen(const voice::ListenOptions&, WordsHandler) override
    {
        return http::failedFuture<void>(voice::VoiceCaptureError("the input device is busy"));
    }
    void stop() override {}
    void cancel() override {}
};

TEST(DeviceSttTest, AListenRequestThatFailsFailsStart)
{
    DeafRecognizer recognizer;
    DeviceStt stt(recognizer);
    EXPECT_THROW(await(stt.start([](const QString&) {})), voice::VoiceCaptureError);
}

TEST(DeviceSttTest, CancelEndsListeningWithoutFurtherWords)
{
    test::FakeSpeechRecognizer recognizer;
    DeviceStt stt(recognizer);
    QStringList heard;
    ASSERT_TRUE(await(stt.start([&](const QString& words) { heard << words; })));
    stt.cancel();
    recognizer.deliver(QStringLiteral("late"));
    EXPECT_FALSE(recognizer.listening);
    EXPECT_TRUE(heard.isEmpty());
}

} // namespace
} // namespace tavrik::ui
