/*
 * Checks VoiceRecorder over a scripted platform recorder and a clock that the tests set by hand.
 * Most tests follow a recording from start to stop, cancel or interruption, and look at both the
 * answer and the disk: the file's name, whether it still exists, the duration reported. The script
 * shared with the fake switches failures on, and a plain pointer to the fake lets a test interrupt
 * a recording. The last test turns to privateCopyOf, which copies existing audio into the
 * recordings folder in the background.
 */
#include "async.h"
#include "fake_clock.h"
#include "fake_voice.h"

#include "features/voice/voice_recorder.h"

#include "data/media/media_cache.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QtConcurrent/QtConcurrentRun>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace tavrik::ui {
namespace {

using test::await;

// The order of the members matters, since each is initialised from those above it: folder from
// dir, platform from script, recorder from platform, clock and folder. Destruction runs the other
// way, so the recorder is gone before the clock it refers to and before dir removes the files.
class VoiceRecorderTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString folder = dir.filePath("recordings");
    std::shared_ptr<test::FakeAudioRecorder::Script> script =
        std::make_shared<test::FakeAudioRecorder::Script>();
    // The recorder below takes ownership through its unique_ptr; this pointer is kept for calling
    // interrupt and must not be deleted here.
    test::FakeAudioRecorder* platform = new test::FakeAudioRecorder(script);
    test::FakeClock clock;
    VoiceRecorder recorder{std::unique_ptr<voice::AudioRecorder>(platform), clock, folder};
};

TEST_F(VoiceRecorderTest, EachStartRecordsIntoANewPrivateFileNamedByItsMilliseconds)
{
    await(recorder.start());
    const QString first = *recorder.currentPath();
    await(recorder.stop());
    // The name is built from the clock's milliseconds, so a single one is enough to give the
    // second file another name.
    clock.set(clock.now().addMSecs(1));
    await(recorder.start());
    const QString second = *recorder.currentPath();

    EXPECT_NE(first, second);
    const QRegularExpression name(QStringLiteral("^voice_[0-9]+\\.m4a$"));
    for (const QString& path : {first, second}) {
        EXPECT_TRUE(name.match(QFileInfo(path).fileName()).hasMatch()) << path.toStdString();
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    }
    // The clock now stands at the second start, one millisecond after the first, hence the minus
    // 1.
    EXPECT_EQ(QFileInfo(first).fileName(),
              QStringLiteral("voice_%1.m4a").arg(clock.now().toMSecsSinceEpoch() - 1));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(VoiceRecorderTest, StopRightAfterStartGivesTheFileWithNoDuration)
{
    await(recorder.start());
    const std::optional<VoiceRecording> done = await(recorder.stop());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->path, *recorder.currentPath());
    EXPECT_EQ(done->durationMs, 0);
    EXPECT_TRUE(QFileInfo::exists(done->path));
}

TEST_F(VoiceRecorderTest, StopCountsTheTimeSinceStartAndNothingWithoutAStart)
{
    await(recorder.start());
    clock.set(clock.now().addMSecs(2500));
    EXPECT_EQ(await(recorder.stop())->durationMs, 2500);
    // The first stop used up the start time, so a second one counts 0 rather than 2500 again, and
    // still answers with a recording.
    EXPECT_EQ(await(recorder.stop())->durationMs, 0);
}

TEST_F(VoiceRecorderTest, StopGivesNoneWhenThePlatformWroteNoFile)
{
    script->producesFile = false;
    await(recorder.start());
    EXPECT_FALSE(await(recorder.stop()));
    EXPECT_FALSE(QFileInfo::exists(*recorder.currentPath())) << "what it could not finish goes";
}

TEST_F(VoiceRecorderTest, CancelAbandonsTheRecordingAndLeavesNoFile)
{
    await(recorder.start());
    // The file exists as soon as start is done, so its absence further down is the work of cancel.
    ASSERT_TRUE(QFileInfo::exists(*recorder.currentPath()));
    await(recorder.cancel());
    EXPECT_EQ(script->cancels, 1);
    EXPECT_FALSE(QFileInfo::exists(*recorder.currentPath()));
    // Nothing to delete is no failure either.
    await(recorder.cancel());
}

TEST_F(VoiceRecorderTest, AStartThatFailsReportsTheError)
{
    script->failsToStart = true;
    EXPECT_THROW(await(recorder.start()), voice::VoiceCaptureError);
    recorder.dispose();
    EXPECT_THROW(await(recorder.start()), voice::VoiceCaptureError);
    EXPECT_FALSE(await(recorder.hasPermission()));
}

TEST_F(VoiceRecorderTest, AnInterruptedRecordingLeavesNoFileAndStopGivesNone)
{
    QStringList reasons;
    QObject::connect(&recorder, &VoiceRecorder::interrupted,
                     [&](const QString& reason) { reasons << reason; });
    await(recorder.start());
    // Nothing is awaited after this call: the signal has to be emitted and the file removed by the
    // time it returns.
    platform->interrupt(QStringLiteral("No space left on device"));

    EXPECT_EQ(reasons, QStringList{QStringLiteral("No space left on device")});
    EXPECT_FALSE(QFileInfo::exists(*recorder.currentPath()));
    // The platform may still name the file it had begun: it is not a complete recording.
    EXPECT_FALSE(await(recorder.stop()));

    // The next recording is whole again.
    clock.set(clock.now().addMSecs(5));
    // An interruption spoils one recording only; a new start clears it, and the clock's 5 ms give
    // the new file its own name.
    await(recorder.start());
    EXPECT_TRUE(await(recorder.stop()));
}

TEST_F(VoiceRecorderTest, APrivateCopyIsMadeOffTheCallersThread)
{
    // A pipe gives its bytes only once the caller has its answer: a copy made within the call would
    // wait for them and hold the interface up.
    const QString pipe = dir.filePath(QStringLiteral("shared.m4a"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QSemaphore answered;
    // Returns whether the caller had its answer within ten seconds. A copy made inside the call
    // would block on the empty pipe, so the semaphore would not be released, tryAcquire would time
    // out, and the late write would end the wait with false as the result.
    const QFuture<bool> writer = QtConcurrent::run([&answered, pipe] {
        // Written in any case in the end, so that a copy made within the call cannot hang the test.
        const bool inTime = answered.tryAcquire(1, 10000);
        QFile end(pipe);
        if (end.open(QIODevice::WriteOnly))
            end.write("shared audio");
        return inTime;
    });
    const QFuture<QString> copying = recorder.privateCopyOf(pipe);
    // Must come after privateCopyOf has returned, because this release is the proof that it
    // returned before the pipe held any bytes.
    answered.release();
    const QString copy = await(copying);
    EXPECT_TRUE(writer.result()) << "the copy was made before the call returned";

    EXPECT_TRUE(copy.startsWith(folder + u'/'));
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".m4a")));
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("shared audio"));
    // Clears the owner's read and write bits and expects nothing to remain. A file of mode 0600
    // leaves an empty set, while 0644 would leave the read bits of group and others.
    EXPECT_EQ(copied.permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());

    EXPECT_THROW(await(recorder.privateCopyOf(dir.filePath(QStringLiteral("gone.m4a")))),
                 media::MediaCacheError);
}

} // namespace
} // namespace tavrik::ui
