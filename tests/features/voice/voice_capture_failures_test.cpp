/*
 * Puts a voice capture through five ways of failing and checks that the user hears the reason, the
 * capture is idle again and no recording stays on disk. One table of failures feeds two tests: the
 * first drives VoiceCaptureSession directly, the second goes through the voice sheet, the update
 * dialog and the hold gesture. The rounds share one microphone script, recognizer and engine
 * setting, so reset has to run before a failure is arranged. A third test covers a capture that
 * succeeds and one that is cancelled.
 */
#include "voice_sheet_fixture.h"

#include "features/project_tasks/project_update_dialog.h"
#include "features/voice/hold_to_record.h"
#include "features/voice/voice_capture_session.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace tavrik::test {
namespace {

using ui::VoiceCaptureSession;

class VoiceCaptureFailuresTest : public VoiceFixture {
protected:
    // What keeps a capture from starting or a recording from being kept, and what the user is told.
    struct Failure {
        // Goes into SCOPED_TRACE, so a failed check inside the shared loops tells which row it
        // belongs to.
        const char* name;
        // Runs before the capture is started and changes the fakes through the fixture.
        std::function<void()> arrange;
        // Happens while the capture runs; otherwise the capture is stopped after two seconds.
        std::function<void()> whileCapturing;
        // True when capturing begins before the failure shows; the tests then wait for that state
        // and end the capture. With false the start itself has to produce the message.
        bool starts;
        QString said;
    };

    // Builds the rows anew at each call. Their lambdas capture the fixture, so a row must not
    // outlive the test that asked for it.
    std::vector<Failure> failures()
    {
        return {
            {"microphone refused",
             [this] { microphone->permitted = false; },
             {},
             false,
             QStringLiteral("Microphone permission denied.")},
            {"no recognizer",
             [this] {
                 // reset leaves the engine on elevenlabs, so this row has to choose the device
                 // engine for the recognizer to matter at all.
                 useDeviceEngine();
                 recognizer.available = false;
             },
             {},
             false,
             QStringLiteral("Speech recognition is not available on this device.")},
            {"recorder cannot start",
             [this] { microphone->failsToStart = true; },
             {},
             false,
             QStringLiteral("The microphone could not start: the input device is busy")},
            {"file not finished",
             [this] { microphone->producesFile = false; },
             {},
             true,
             QStringLiteral("The recording could not be saved (the disk may be full).")},
            {"cut off while recording", [] {},
             [this] { lastMicrophone->interrupt(QStringLiteral("No space left on device")); }, true,
             QStringLiteral("The recording stopped before it was complete (the disk may be full or the "
                            "microphone removed) and was not kept.")},
        };
    }
    // Overwrites the script in place instead of pointing to a new one, so that a recorder made in
    // an earlier round sees the change too. Recognizer and engine go back as well, because the "no
    // recognizer" row changes both.
    void reset()
    {
        *microphone = FakeAudioRecorder::Script{};
        recognizer.available = true;
        appServices->settings.setSpeechEngine(domain::SpeechEngine::elevenlabs);
    }
    // isVisible stays true for a label that is clipped or scrolled away, so the visible region is
    // asked too. Either way out of sight reads as an empty string, which matches none of the
    // expected reasons.
    static QString inSight(QLabel* line)
    {
        return line->isVisible() && !line->visibleRegion().isEmpty() ? line->text() : QString();
    }
    // The clock moves before the timers, so that a callback fired by the advance already reads the
    // new time.
    void tick(int seconds)
    {
        clock.advanceSecs(seconds);
        timers.advance(std::chrono::seconds(seconds));
    }
};

TEST_F(VoiceCaptureFailuresTest, TheSessionEndsEveryFailureIdleWithItsReasonAndNoFile)
{
    // One session serves all the rounds, which also shows that a session can start again after it
    // has failed.
    VoiceCaptureSession session(*appServices);
    QSignalSpy failed(&session, &VoiceCaptureSession::failed);
    int recorded = 0;
    QObject::connect(&session, &VoiceCaptureSession::recorded, [&recorded] { ++recorded; });
    for (const Failure& f : failures()) {
        SCOPED_TRACE(f.name);
        reset();
        // The spy keeps what it has collected; without this the count of 1 awaited below would be
        // met or passed by an earlier round.
        failed.clear();
        f.arrange();
        session.start();
        if (f.starts) {
            ASSERT_TRUE(waitUntil([&] { return session.state() == VoiceCaptureSession::State::capturing; }));
            // An empty std::function tests as false. "file not finished" therefore comes to
            // stop(), the step at which the missing file is noticed.
            if (f.whileCapturing)
                f.whileCapturing();
            else
                session.stop();
        }
        ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
        EXPECT_EQ(failed.at(0).at(0).toString(), f.said);
        EXPECT_EQ(session.state(), VoiceCaptureSession::State::idle);
        EXPECT_EQ(timers.activeCount(), 0) << "no tick goes on";
        EXPECT_TRUE(recordings().isEmpty());
    }
    // Counted over all the rounds: a failure must not hand over a recording as well.
    EXPECT_EQ(recorded, 0);

    // Said in the interface's language.
    reset();
    failed.clear();
    // The session was built while the interface was English, so the Arabic text below shows that
    // the reason is worded when the failure happens.
    appServices->settings.setLocale(QStringLiteral("ar"));
    microphone->producesFile = false;
    session.start();
    ASSERT_TRUE(waitUntil([&] { return session.state() == VoiceCaptureSession::State::capturing; }));
    session.stop();
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(failed.last().at(0).toString(), QStringLiteral("تعذّر حفظ التسجيل (ربما امتلأ القرص)."));
}

TEST_F(VoiceCaptureFailuresTest, TheSessionRecordsIntoThePrivateFolderAndCancelLeavesNothing)
{
    VoiceCaptureSession session(*appServices);
    QSignalSpy started(&session, &VoiceCaptureSession::started);
    std::vector<ui::VoiceRecording> recorded;
    QObject::connect(&session, &VoiceCaptureSession::recorded,
                     [&recorded](const ui::VoiceRecording& recording) { recorded.push_back(recording); });
    session.start();
    ASSERT_TRUE(waitUntil([&] { return started.count() == 1; }));
    // Three virtual seconds give seconds() == 3 and, after the stop, a duration of 3000 ms.
    tick(3);
    EXPECT_EQ(session.seconds(), 3);
    session.stop();
    ASSERT_TRUE(waitUntil([&] { return recorded.size() == 1; }));
    const ui::VoiceRecording recording = recorded[0];
    EXPECT_TRUE(recording.path.startsWith(recordingsFolder() + u'/'));
    EXPECT_EQ(recording.durationMs, 3000);
    EXPECT_EQ(recordings().size(), 1);
    // Masks the group and other read bits and expects none of them to be set; the owner's bits are
    // left out of the comparison.
    EXPECT_EQ(QFile::permissions(recordingsFolder()) & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());
    // The session leaves a finished file to whoever receives it. It is removed here so that the
    // empty folder checked after cancel speaks for the second capture alone.
    QFile::remove(recording.path);

    session.start();
    ASSERT_TRUE(waitUntil([&] { return started.count() == 2; }));
    session.cancel();
    EXPECT_EQ(session.state(), VoiceCaptureSession::State::idle);
    // The state is idle as soon as cancel returns, but the file is given time to go.
    EXPECT_TRUE(waitUntil([this] { return recordings().isEmpty(); }));
    EXPECT_EQ(timers.activeCount(), 0);
    EXPECT_EQ(recorded.size(), 1u);
}

// Each view that captures voice tells the user why a capture failed in its own place: the voice sheet and
// the update dialog in the line under their controls, the hold gesture in a toast.
TEST_F(VoiceCaptureFailuresTest, EveryVoiceViewSaysWhyInItsOwnPlace)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    const db::Project project =
        await(repository().createProject(QStringLiteral("Launch"), std::nullopt, QString(), false));
    auto* button = new QToolButton(&window);
    button->show();
    auto* hold = new ui::HoldToRecord(*appServices, button, ui::VoiceTarget::forList(list.id));

    // What the loop below needs from a view, so that the same rounds run against three quite
    // different controls.
    struct View {
        const char* name;
        std::function<void()> open;
        // Starts a capture on the first call and stops it on the second, so it has to work as a
        // toggle.
        std::function<void()> press;
        // What the user sees of the reason: nothing while it is hidden or out of sight.
        std::function<QString()> said;
        std::function<bool()> idle;
        std::function<void()> close;
    };
    // Looked up at each use, because the dialog is closed after each round and the next round
    // opens another.
    const auto dialog = [] { return ui::openProjectUpdateDialog(); };
    const View views[] = {
        {"voice sheet", [&] { open(ui::VoiceTarget::forList(list.id)); },
         [&] { sheet()->micButton()->click(); }, [&] { return inSight(sheet()->errorLabel()); },
         [&] { return sheet()->controller().stage() == ui::VoiceStage::idle; },
         [&] {
             QTest::keyClick(ui::BottomSheet::openOver(&window), Qt::Key_Escape);
             ASSERT_TRUE(sheetClosed());
         }},
        {"update dialog", [&] { ui::showProjectUpdateDialog(&window, *appServices, project, false); },
         [&] { dialog()->recordButton()->click(); }, [&] { return inSight(dialog()->errorLabel()); },
         [&] { return dialog()->recState() == ui::ProjectUpdateDialog::Rec::idle; },
         [&] {
             dialog()->closeDialog();
             ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
         }},
        {"hold to record", [] {},
         [&] {
             // The press and the release; a capture that started is held for two seconds in between.
             if (hold->isRecording()) {
                 // The loop has already let two seconds pass before its second press, so a capture
                 // stopped this way has lasted four virtual seconds.
                 tick(2);
                 hold->end();
             } else {
                 hold->begin();
             }
         },
         [&] { return toastText(); }, [&] { return !hold->isRecording() && hold->banner() == nullptr; },
         [&] {
             // A toast left standing would satisfy the next round's wait with an old text.
             if (ui::Toast* toast = ui::Toast::current(&window))
                 toast->dismiss();
         }},
    };
    for (const View& view : views) {
        for (const Failure& f : failures()) {
            SCOPED_TRACE(std::string(view.name) + ", " + f.name);
            reset();
            f.arrange();
            view.open();
            view.press();
            if (f.starts) {
                // The press returns before the capture has begun, and an interruption or a second
                // press needs one that is under way.
                ASSERT_TRUE(waitUntil([&] { return !view.idle(); }));
                if (f.whileCapturing) {
                    tick(1);
                    // Interrupts lastMicrophone, the recorder made last, so the view under test
                    // must have been the last to ask for one.
                    f.whileCapturing();
                } else {
                    tick(2);
                    view.press();
                }
            }
            // Waits for the exact text, because the reason may come some time after the press. The
            // idle state and the empty folder are checked once it is there.
            ASSERT_TRUE(waitUntil([&] { return view.said() == f.said; })) << view.said().toStdString();
            EXPECT_TRUE(view.idle());
            EXPECT_TRUE(recordings().isEmpty());
            view.close();
        }
    }
}

} // namespace
} // namespace tavrik::test
