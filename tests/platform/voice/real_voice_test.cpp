// The real microphone and recognizer, hearing espeak-ng through a virtual microphone.
#include "async.h"
#include "fake_timers.h"
#include "virtual_microphone.h"

#include "data/audio/audio_duration.h"
#include "features/voice/device_stt.h"
#include "features/voice/voice_recorder.h"
#include "platform/clock.h"
#include "platform/voice/sphinx_recognizer.h"
#include "test_server/recording_transcriber.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

namespace tavrik::voice {
namespace {

using test::await;
using test::waitUntil;

class RealVoiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString failure = test::VirtualMicrophone::instance().failure();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }

    test::VirtualMicrophone& microphone() { return test::VirtualMicrophone::instance(); }
};

// How many of the numbers from two to six the words hold: the recognizer hears espeak-ng's voice
// imperfectly, so a few of them are enough.
int numbersIn(const QString& words)
{
    const QStringList heard = words.split(' ', Qt::SkipEmptyParts);
    int known = 0;
    for (const char* number : {"two", "three", "four", "five", "six"})
        known += heard.contains(number);
    return known;
}

TEST_F(RealVoiceTest, SpeechIsRecordedIntoAnMpeg4AudioFileOfItsLengthThatTheLocalServerTranscribes)
{
    QTemporaryDir dir;
    ui::VoiceRecorder recorder(makeSystemAudioRecorder(), SystemClock::instance(),
                               dir.filePath("recordings"));
    ASSERT_TRUE(await(recorder.hasPermission()));
    await(recorder.start());
    microphone().say(QStringLiteral("one two three four five six seven"));
    ASSERT_TRUE(microphone().waitSpoken());
    const std::optional<ui::VoiceRecording> done = await(recorder.stop());

    ASSERT_TRUE(done);
    EXPECT_EQ(QFileInfo(done->path).suffix(), QStringLiteral("m4a"));
    QFile file(done->path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.mid(4, 4), QByteArray("ftyp"));
    // The stream's description: MPEG-4 audio (0x40, an audio stream 0x15), its average bit rate, and the
    // decoder's configuration: AAC-LC (object type 2) at 44100 Hz (rate index 4) in one channel, whatever
    // the input's rate and channels (the test microphone runs at 48000 Hz).
    const qsizetype stream = bytes.indexOf(QByteArray("\x40\x15", 2), bytes.indexOf("esds"));
    ASSERT_GT(stream, 0);
    const auto byteAt = [&](qsizetype at) { return quint32(quint8(bytes[at])); };
    const quint32 averageBitRate =
        byteAt(stream + 9) << 24 | byteAt(stream + 10) << 16 | byteAt(stream + 11) << 8 | byteAt(stream + 12);
    // The encoder is asked for 128 kbit/s; what it spends below that follows the sound (silence costs
    // little), so only the ceiling it keeps is asserted.
    EXPECT_GT(averageBitRate, 0u);
    EXPECT_LE(averageBitRate, 128000u * 11 / 10);
    // The decoder's own description follows the stream's 13 bytes; encoders may append extensions to
    // its first two bytes.
    ASSERT_EQ(byteAt(stream + 13), 0x05u);
    ASSERT_GE(byteAt(stream + 14), 2u);
    const qsizetype config = stream + 13;
    const quint32 audioConfig = byteAt(config + 2) << 8 | byteAt(config + 3);
    EXPECT_EQ(audioConfig >> 11, 2u);
    EXPECT_EQ((audioConfig >> 7) & 0xF, 4u);
    EXPECT_EQ((audioConfig >> 3) & 0xF, 1u);
    const auto duration = await(audio::probeAudioDuration(done->path));
    ASSERT_TRUE(duration);
    // The file holds what was heard between start and stop, give or take the encoder's frames.
    EXPECT_GT(*duration, std::chrono::milliseconds(1500));
    EXPECT_LT(*duration, std::chrono::milliseconds(done->durationMs + 500));

    const std::optional<std::string> transcript = testserver::transcribeRecording(bytes.toStdString());
    ASSERT_TRUE(transcript);
    // Through the encoder espeak-ng's voice is heard too unreliably to name the words: the file decodes
    // and holds speech.
    EXPECT_FALSE(QString::fromStdString(*transcript).trimmed().isEmpty());
}

TEST_F(RealVoiceTest, CancelledRecordingLeavesNoFile)
{
    QTemporaryDir dir;
    ui::VoiceRecorder recorder(makeSystemAudioRecorder(), SystemClock::instance(),
                               dir.filePath("recordings"));
    await(recorder.start());
    await(recorder.cancel());
    EXPECT_FALSE(QFileInfo::exists(*recorder.currentPath()));
}

TEST_F(RealVoiceTest, AFullDiskInterruptsTheRecordingAndGivesNoFile)
{
    QTemporaryDir dir;
    // Every write to the file fails as on a full disk.
    const QString path = dir.filePath("voice_1.m4a");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), path));
    const std::unique_ptr<AudioRecorder> recorder = makeSystemAudioRecorder();
    QStringList reasons;
    QObject::connect(recorder.get(), &AudioRecorder::interrupted,
                     [&](const QString& reason) { reasons << reason; });
    await(recorder->start(path));
    // The encoder's first writes fail, at the latest when stop flushes them.
    EXPECT_FALSE(await(recorder->stop()));
    EXPECT_EQ(reasons.size(), 1);
}

TEST_F(RealVoiceTest, DictationDeliversTheSpokenWordsAsTheyAreHeard)
{
    SphinxRecognizer recognizer;
    ui::DeviceStt stt(recognizer);
    QStringList heard;
    bool elsewhere = false;
    ASSERT_TRUE(await(stt.start([&](const QString& words) {
        heard << words;
        elsewhere |= QThread::currentThread() != qApp->thread();
    })));
    // The first words, and the pause that ends them, let the recognizer settle on the voice's level.
    microphone().say(
        QStringLiteral(R"(Good morning everybody <break time="1500ms"/> one two three four five six seven)"));
    ASSERT_TRUE(microphone().waitSpoken());
    EXPECT_FALSE(heard.isEmpty()) << "no words arrived while the speech was heard";
    stt.stop();

    EXPECT_TRUE(waitUntil([&] { return !heard.isEmpty() && numbersIn(heard.last()) >= 2; }, 10000))
        << (heard.isEmpty() ? std::string("nothing heard") : heard.last().toStdString());
    EXPECT_FALSE(elsewhere) << "words arrived off the interface thread";
}

TEST_F(RealVoiceTest, ListeningEndsByItselfAfterThePauseLimitAndTheWholeTime)
{
    test::FakeTimerFactory timers;
    SphinxRecognizer recognizer(defaultSpeechModelFolder(), timers);
    ASSERT_TRUE(await(recognizer.initialize([](const QString&) {})));

    await(recognizer.listen(ListenOptions{}, [](const QString&) {}));
    timers.advance(std::chrono::seconds(19));
    EXPECT_TRUE(recognizer.isListening());
    timers.advance(std::chrono::seconds(1));
    EXPECT_FALSE(recognizer.isListening());

    ListenOptions shortListen;
    shortListen.pauseFor = std::chrono::seconds(600);
    shortListen.listenFor = std::chrono::seconds(300);
    await(recognizer.listen(shortListen, [](const QString&) {}));
    timers.advance(std::chrono::seconds(300));
    EXPECT_FALSE(recognizer.isListening());
}

TEST_F(RealVoiceTest, WithoutAModelTheRecognizerIsNotAvailable)
{
    QTemporaryDir empty;
    SphinxRecognizer recognizer(empty.path());
    EXPECT_THROW(await(recognizer.initialize([](const QString&) {})), VoiceCaptureError);
    EXPECT_THROW(await(recognizer.listen(ListenOptions{}, [](const QString&) {})), VoiceCaptureError);
}

} // namespace
} // namespace tavrik::voice
