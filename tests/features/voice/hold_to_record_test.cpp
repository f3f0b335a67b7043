/*
 * Checks the press-and-hold gesture on a microphone button, from the press to the voice sheet, a
 * toast or nothing. Tests attach the gesture, send mouse events straight to the button, and move
 * the fixture's timers and clock by hand, so no real waiting for the long press or the recording
 * is needed. A hold that outlasts the long-press delay starts recording and shows a banner. Its
 * end then depends on how far the pointer slid, how long the hold lasted, and which engine
 * listens: one sends a recorded file, the other hands over recognised words.
 */
#include "voice_sheet_fixture.h"

#include "features/voice/hold_to_record.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>

namespace tavrik::test {
namespace {

using ui::HoldToRecord;
using ui::VoiceStage;
using ui::VoiceTarget;

class HoldToRecordTest : public VoiceFixture {
protected:
    HoldToRecordTest()
    {
        button = new QToolButton(&window);
        button->setGeometry(300, 300, 40, 40);
        button->show();
        clicks = std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked);
    }

    void attach(std::optional<VoiceTarget> target) { hold = new HoldToRecord(*appServices, button, target); }
    // The offset is counted in pixels from the middle of the 40 pixel wide button, with negative
    // values to the left: -100 lands at x = -80, well outside it. The event is delivered before
    // the call returns.
    void send(QEvent::Type type, int offset, Qt::MouseButtons buttons)
    {
        const QPointF local(20 + offset, 20);
        QMouseEvent event(type, local, button->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &event);
    }
    // Presses, waits out the platform's long-press delay and the given seconds of recording.
    void holdFor(int seconds)
    {
        send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
        timers.advance(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval()));
        drainEvents();
        // The clock moves before the timers, so that the ticks fired by the next line already see
        // the time as passed. With zero seconds the recording has started but no time has gone by.
        clock.advanceSecs(seconds);
        timers.advance(std::chrono::seconds(seconds));
    }
    void slideTo(int offset) { send(QEvent::MouseMove, offset, Qt::LeftButton); }
    void release(int offset = 0) { send(QEvent::MouseButtonRelease, offset, Qt::NoButton); }
    // Empty when there is no banner, so a missing banner fails the comparison instead of crashing
    // the test.
    QString bannerHint() const { return hold->banner() ? hold->banner()->hint() : QString(); }

    QToolButton* button;
    HoldToRecord* hold = nullptr;
    std::unique_ptr<QSignalSpy> clicks;
};

TEST_F(HoldToRecordTest, WithoutATargetALongPressIsAnOrdinaryClick)
{
    attach(std::nullopt);
    // The hold lasts past the long-press delay, yet nothing starts: without a target the press is
    // left to the button, and the release clicks it.
    holdFor(2);
    release();
    EXPECT_EQ(clicks->count(), 1);
    EXPECT_EQ(hold->banner(), nullptr);
    EXPECT_EQ(microphone->starts, 0);
}

TEST_F(HoldToRecordTest, ATapKeepsTheButtonsOwnMeaning)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    attach(VoiceTarget::forList(list.id));
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    release();
    // Goes beyond the long-press delay after the release, to show that the early release also
    // called off the pending start.
    timers.advance(std::chrono::seconds(2));
    EXPECT_EQ(clicks->count(), 1);
    EXPECT_FALSE(hold->isRecording());
    EXPECT_EQ(microphone->starts, 0);
}

TEST_F(HoldToRecordTest, ReleasedHoldSendsItsRecordingToTheVoiceSheetAndTheFileGoesOnceUploaded)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    // Queued ahead, since the upload follows from the release further down.
    server.queueTranscription("done", "call the plumber");
    attach(VoiceTarget::forList(list.id));
    holdFor(0);
    ASSERT_TRUE(hold->isRecording());
    ASSERT_NE(hold->banner(), nullptr);
    EXPECT_EQ(hold->banner()->timeLabel()->text(), QStringLiteral("00:00"));
    EXPECT_EQ(bannerHint(), QStringLiteral("Recording… release to send, slide ← to cancel"));
    clock.advanceSecs(2);
    timers.advance(std::chrono::seconds(2));
    EXPECT_EQ(hold->banner()->timeLabel()->text(), QStringLiteral("00:02"));

    slideTo(-100);
    EXPECT_TRUE(hold->banner()->state().cancelling);
    EXPECT_EQ(bannerHint(), QStringLiteral("Release to discard"));
    // Crossing the line isn't final. The release position decides, so sliding back from -100 to
    // -40 sends the recording after all.
    slideTo(-40);
    EXPECT_FALSE(hold->banner()->state().cancelling);
    release(-40);

    EXPECT_EQ(clicks->count(), 0) << "the release ends the hold, it is no tap";
    EXPECT_EQ(hold->banner(), nullptr);
    ASSERT_TRUE(reachesStage(VoiceStage::review));
    EXPECT_EQ(sheet()->transcriptEdit()->toPlainText(), QStringLiteral("call the plumber"));
    const auto media = storedMedia(*sheet()->controller().mediaId());
    ASSERT_TRUE(media);
    EXPECT_FALSE(media->durationMs.has_value()) << "the measured duration is not passed on";
    // The local file is gone once the review is reached, while the stored media entry remains.
    EXPECT_TRUE(recordings().isEmpty());
}

TEST_F(HoldToRecordTest, ShortOrCancelledHoldsAreDiscarded)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    attach(VoiceTarget::forList(list.id));

    holdFor(0); // released at 0.9 s, before the first tick
    timers.advance(std::chrono::milliseconds(900));
    release();
    EXPECT_TRUE(waitUntil([this] { return recordings().isEmpty(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Hold the mic a little longer to record."));
    EXPECT_EQ(sheet(), nullptr);

    // Takes away the toast of the short hold, so that the check for no toast below speaks about
    // the cancelled one.
    ui::Toast::current(&window)->dismiss();
    holdFor(2);
    slideTo(-81);
    release(-81);
    EXPECT_TRUE(waitUntil([this] { return recordings().isEmpty(); }));
    drainEvents();
    EXPECT_EQ(ui::Toast::current(&window), nullptr) << "a cancelled hold says nothing";
    EXPECT_EQ(sheet(), nullptr);
    // Both holds end by cancelling the microphone, the one that was too short as well as the one
    // slid away.
    EXPECT_EQ(microphone->cancels, 2);
    EXPECT_EQ(timers.activeCount(), 0);
}

TEST_F(HoldToRecordTest, AHoldWhoseReleaseNeverComesEndsAsTheReleaseWould)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    attach(VoiceTarget::forList(list.id));
    QWidget other;
    other.resize(100, 100);
    other.show();
    // As the window system hands the focus over: Qt tells the windows, and they their widgets.
    const auto activate = [](QWidget& target) {
        target.activateWindow();
        return waitUntil([&] { return QApplication::activeWindow() == &target; });
    };
    struct Case {
        const char* name;
        std::function<void()> lose;
    };
    const Case losses[] = {
        {"another window takes the focus", [&] { EXPECT_TRUE(activate(other)); }},
        {"the button is hidden", [&] { button->hide(); }},
    };
    // Makes sure that the focus can move between the two windows here, before the cases below
    // depend on it.
    ASSERT_TRUE(activate(other));
    for (const Case& c : losses) {
        SCOPED_TRACE(c.name);
        // Slid past the line: the hold is discarded.
        ASSERT_TRUE(activate(window));
        // The second kind of loss hides the button, so it is shown again before each hold.
        button->show();
        // The count grows over both passes of the loop, so the check compares with the value from
        // before this hold.
        const int cancels = microphone->cancels;
        holdFor(2);
        ASSERT_TRUE(hold->isRecording());
        slideTo(-100);
        c.lose();
        EXPECT_FALSE(hold->isRecording());
        EXPECT_EQ(hold->banner(), nullptr);
        EXPECT_EQ(microphone->cancels, cancels + 1);
        EXPECT_EQ(sheet(), nullptr);

        // Otherwise the recording goes to the voice sheet.
        ASSERT_TRUE(activate(window));
        button->show();
        // Queued for this hold alone: the discarded one above uploads nothing and would leave the
        // answer unused.
        server.queueTranscription("done", "call the plumber");
        holdFor(2);
        ASSERT_TRUE(hold->isRecording());
        c.lose();
        EXPECT_FALSE(hold->isRecording());
        ASSERT_TRUE(reachesStage(VoiceStage::review));
        // Closes the sheet, so that the next pass starts without one and its check for no sheet
        // holds.
        QTest::keyClick(ui::BottomSheet::openOver(&window), Qt::Key_Escape);
        ASSERT_TRUE(sheetClosed());
    }
    // Four holds ended without a release, and none of them turned into a click.
    EXPECT_EQ(clicks->count(), 0);
}

TEST_F(HoldToRecordTest, ExactlyTheLineDoesNotCancel)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    attach(VoiceTarget::forList(list.id));
    holdFor(1);
    // The comparison is strict: at the offset itself the hold still counts as kept, and one pixel
    // further left it is cancelled.
    slideTo(HoldToRecord::cancelOffset);
    EXPECT_FALSE(hold->banner()->state().cancelling);
    slideTo(HoldToRecord::cancelOffset - 1);
    EXPECT_TRUE(hold->banner()->state().cancelling);
}

TEST_F(HoldToRecordTest, DictationWaitsForLateWordsBeforeOpeningTheReview)
{
    useDeviceEngine();
    attach(VoiceTarget::forNote());
    holdFor(3);
    EXPECT_EQ(bannerHint(), QStringLiteral("Listening… release to review, slide ← to cancel"));
    recognizer.deliver(QStringLiteral("remember the"));
    release();
    EXPECT_FALSE(recognizer.listening);
    // Words may still arrive after listening has stopped. They replace the earlier text and aren't
    // added to it: "remember the" followed by this gives "remember the keys", with the outer
    // spaces trimmed.
    recognizer.deliver(QStringLiteral(" remember the keys "));
    EXPECT_EQ(sheet(), nullptr) << "the words may still change";
    // The sheet opens when this wait has run out, not at the release.
    timers.advance(HoldToRecord::lateWordsWait);
    ASSERT_TRUE(reachesStage(VoiceStage::review));
    EXPECT_EQ(sheet()->transcriptEdit()->toPlainText(), QStringLiteral("remember the keys"));
    EXPECT_TRUE(sheet()->controller().target().isNote);
}

TEST_F(HoldToRecordTest, DictationThatHeardNothingOnlySaysSo)
{
    useDeviceEngine();
    attach(VoiceTarget::forNote());
    holdFor(3);
    release();
    // The same wait passes here, but as no words came, a toast takes the place of the sheet.
    timers.advance(HoldToRecord::lateWordsWait);
    EXPECT_EQ(toastText(), QStringLiteral("Nothing recognised — try again."));
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(HoldToRecordTest, RefusalsAreToldWithoutABanner)
{
    attach(VoiceTarget::forNote());
    microphone->permitted = false;
    holdFor(1);
    EXPECT_EQ(toastText(), QStringLiteral("Microphone permission denied."));
    EXPECT_EQ(hold->banner(), nullptr);
    release();

    // Allowed again, so that the second refusal can come only from the missing speech recognition.
    microphone->permitted = true;
    recognizer.available = false;
    // The engine changes after the gesture was attached and still takes effect, so it is looked up
    // when a hold starts.
    useDeviceEngine();
    holdFor(1);
    EXPECT_EQ(toastText(), QStringLiteral("Speech recognition is not available on this device."));
    EXPECT_EQ(hold->banner(), nullptr);
    release();
    // A refused hold still uses up the press. Unlike a button without a target, its release
    // doesn't click.
    EXPECT_EQ(clicks->count(), 0);
}

TEST_F(HoldToRecordTest, ASecondHoldWhileRecordingIsIgnored)
{
    attach(VoiceTarget::forNote());
    holdFor(1);
    // Called directly, because a second press can't come from the mouse while the first is still
    // held.
    hold->begin();
    drainEvents();
    EXPECT_EQ(microphone->starts, 1);
    EXPECT_TRUE(hold->isRecording());
}

TEST_F(HoldToRecordTest, GoingAwayWhileRecordingLeavesNoFileAndNoBanner)
{
    attach(VoiceTarget::forNote());
    holdFor(2);
    ASSERT_EQ(recordings().size(), 1);
    QPointer<ui::HoldBanner> banner = hold->banner();
    // Deletes the button in the middle of a recording. No events are drained before the checks, so
    // the banner, the file and the timers have to be gone when the delete returns.
    delete button;
    EXPECT_TRUE(banner.isNull());
    EXPECT_TRUE(recordings().isEmpty());
    EXPECT_EQ(timers.activeCount(), 0);
}

} // namespace
} // namespace tavrik::test

namespace tavrik::test {
namespace {

TEST_F(HoldToRecordTest, InAnArabicInterfaceSlidingLeftStillCancels)
{
    // The button takes the direction over from the window. Cancelling still goes by the physical
    // left, so the slide to the right, which a mirrored gesture would take as cancelling, keeps
    // the recording.
    window.setLayoutDirection(Qt::RightToLeft);
    attach(ui::VoiceTarget::forNote());
    holdFor(1);
    slideTo(100);
    EXPECT_FALSE(hold->banner()->state().cancelling);
    slideTo(-100);
    EXPECT_TRUE(hold->banner()->state().cancelling);
}

} // namespace
} // namespace tavrik::test
