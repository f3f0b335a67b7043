/*
 * Drives the project update dialog through its own buttons and checks both what the user sees and
 * which rows land in the local store. The fixture creates a project named "Launch"; the tests open
 * the dialog for it, take it through its recording states and then post, discard or close. Two
 * kinds of voice input are covered: a recorded file that the test server transcribes, and device
 * dictation that writes words straight into the text field. Results arrive asynchronously, so the
 * tests wait for a condition before they assert, and record() moves the test clock and timers
 * instead of sleeping.
 */
#include "../voice/voice_sheet_fixture.h"
#include "hang_guard.h"
#include "shown_text.h"

#include "core/window_bus.h"
#include "features/project_tasks/post_update_for_project.h"
#include "features/project_tasks/project_update_dialog.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace tavrik::test {
namespace {

using ui::ProjectUpdateDialog;
using Rec = ProjectUpdateDialog::Rec;

// The helpers look the dialog up through dialog() at each use instead of keeping a pointer,
// because many tests close it and some open another one afterwards.
class ProjectUpdateDialogTest : public VoiceFixture {
protected:
    // The project has to exist in the store before a test body runs, since posted updates refer to
    // it. A test that changes project.name changes just this copy, which open() passes on; the
    // stored row stays "Launch".
    ProjectUpdateDialogTest()
    {
        project = await(repository().createProject(QStringLiteral("Launch"), std::nullopt, QString(), false));
    }
    ProjectUpdateDialog* open(bool openProjectButton = true)
    {
        ui::showProjectUpdateDialog(&window, *appServices, project, openProjectButton);
        return dialog();
    }
    ProjectUpdateDialog* dialog() { return ui::openProjectUpdateDialog(); }
    // The null check makes a dialog that closes during the wait end in a failed wait rather than a
    // crash.
    bool reaches(Rec state)
    {
        return waitUntil([this, state] { return dialog() && dialog()->recState() == state; });
    }
    bool closed()
    {
        return waitUntil([this] { return dialog() == nullptr; });
    }
    // Needs an open dialog that is not recording. Time moves after the recording state is reached,
    // so the seconds count from a running recording, and clock and timers move by the same amount.
    // A failed assertion in here returns from this helper alone; the calling test goes on.
    void record(int seconds)
    {
        dialog()->recordButton()->click();
        ASSERT_TRUE(reaches(Rec::recording));
        clock.advanceSecs(seconds);
        timers.advance(std::chrono::seconds(seconds));
    }
    // Text left in a hidden label counts as no error. isVisibleTo() asks about the label relative
    // to the dialog, so the answer does not depend on the window being on screen.
    QString error()
    {
        return dialog()->errorLabel()->isVisibleTo(dialog()) ? dialog()->errorLabel()->text() : QString();
    }
    // Reads the whole table without a filter or a sort, so a test with several updates must not
    // rely on their order.
    std::vector<db::ProjectUpdate> updates()
    {
        return await(appServices->databaseProvider.read().run(
            [](sql::Connection& c) { return sql::select<db::ProjectUpdatesTable>(c); }));
    }

    db::Project project;
};

TEST_F(ProjectUpdateDialogTest, EmptyTextWithoutVoiceNotePostsNothing)
{
    open();
    EXPECT_EQ(dialog()->titleLabel()->text(), QStringLiteral("Update — Launch"));
    EXPECT_EQ(dialog()->textEdit()->placeholderText(), QStringLiteral("What happened today?"));
    EXPECT_EQ(dialog()->recordButton()->text(), QStringLiteral("Record voice note"));
    // Blanks are text to the editor but not to the post: the dialog has to trim before it decides
    // whether there is anything to send.
    dialog()->textEdit()->setPlainText(QStringLiteral("   "));
    dialog()->postButton()->click();
    // Gives a post wrongly started by the click the chance to run, so that the checks for an open
    // dialog and an empty table mean something.
    drainEvents();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_FALSE(dialog()->isPosting());
    EXPECT_TRUE(updates().empty());
}

TEST_F(ProjectUpdateDialogTest, RecordedNoteIsUploadedAttachedAndItsTranscriptFollowsTheTrimmedText)
{
    // The reply is queued before the recording stops. Its outer blanks and the typed text's
    // trailing blanks and line break are both dropped, then the two are joined by one line break:
    // "Busy day" and "shipped the beta".
    server.queueTranscription("done", " shipped the beta ");
    open();
    dialog()->textEdit()->setPlainText(QStringLiteral("Busy day  \n "));
    record(75);
    EXPECT_EQ(dialog()->recordButton()->text(), QStringLiteral("Stop  01:15"));
    EXPECT_TRUE(dialog()->discardButton()->isVisibleTo(dialog()));
    // Posting is blocked during a recording, so an update cannot leave without the note being
    // spoken.
    EXPECT_FALSE(dialog()->postButton()->isEnabled());
    dialog()->recordButton()->click();
    ASSERT_TRUE(reaches(Rec::idle));
    ASSERT_TRUE(dialog()->mediaId().has_value());
    EXPECT_EQ(dialog()->textEdit()->toPlainText(), QStringLiteral("Busy day\nshipped the beta"));
    EXPECT_TRUE(dialog()->attachedRow()->isVisibleTo(dialog()));
    EXPECT_EQ(dialog()->recordButton()->text(), QStringLiteral("Record again"));
    EXPECT_TRUE(recordings().isEmpty()) << "the server has the recording";
    // Copied now because the dialog, and the id it holds, are gone once the post has closed it.
    const QString mediaId = *dialog()->mediaId();

    dialog()->postButton()->click();
    ASSERT_TRUE(closed());
    const auto posted = updates();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].body, QStringLiteral("Busy day\nshipped the beta"));
    EXPECT_EQ(posted[0].mediaId, mediaId);
}

TEST_F(ProjectUpdateDialogTest, VoiceOnlyUpdateIsPostedAsVoiceNoteInTheInterfaceLanguage)
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        appServices->settings.setLocale(language);
        server.queueTranscription("done", "");
        open();
        record(2);
        dialog()->recordButton()->click();
        // Idle alone is not enough, since a failed upload also ends in idle; the media id shows
        // that the note was really attached.
        ASSERT_TRUE(waitUntil(
            [this] { return dialog()->mediaId().has_value() && dialog()->recState() == Rec::idle; }));
        EXPECT_TRUE(dialog()->textEdit()->toPlainText().isEmpty());
        dialog()->postButton()->click();
        ASSERT_TRUE(closed());
    }
    const auto posted = updates();
    ASSERT_EQ(posted.size(), 2u);
    // The table read promises no order, so the bodies are sorted first. Both begin with a
    // parenthesis, and the Latin letter after it sorts before the Arabic one.
    QStringList bodies{posted[0].body, posted[1].body};
    bodies.sort();
    EXPECT_EQ(bodies, (QStringList{QStringLiteral("(voice note)"), QStringLiteral("(ملاحظة صوتية)")}));
}

TEST_F(ProjectUpdateDialogTest, ElapsedMinutesAreNotCappedAtAnHour)
{
    open();
    // 125 * 60 is 7500 seconds, shown as 125 minutes and 0 seconds; the minutes do not wrap at 60
    // and no hour field appears.
    record(125 * 60);
    EXPECT_EQ(dialog()->recordButton()->text(), QStringLiteral("Stop  125:00"));
}

TEST_F(ProjectUpdateDialogTest, ASecondRecordingDiscardedOrFailedKeepsTheFirstNoteAttached)
{
    // Here the upload succeeds and just the transcription fails, so the dialog has a media id and
    // an error at the same time.
    server.queueTranscription("failed", "");
    open();
    record(2);
    dialog()->recordButton()->click();
    ASSERT_TRUE(waitUntil([this] { return dialog()->mediaId().has_value(); }));
    EXPECT_EQ(
        error(),
        QStringLiteral("Transcription failed — the recording is still attached; type the text yourself."));
    const QString first = *dialog()->mediaId();

    // The new recording hides the attached row, but the first id must stay behind it, ready to
    // come back if this attempt yields nothing.
    record(2);
    EXPECT_FALSE(dialog()->attachedRow()->isVisibleTo(dialog())) << "hidden while recording";
    EXPECT_TRUE(error().isEmpty()) << "a new start clears the error";
    dialog()->discardButton()->click();
    ASSERT_TRUE(reaches(Rec::idle));
    EXPECT_EQ(dialog()->mediaId(), first);
    EXPECT_TRUE(waitUntil([this] { return recordings().isEmpty(); }));

    // From here requests under the media path are answered with 503, so the third recording fails
    // at its upload. It gets no id of its own, and the first one has to survive this as it
    // survived the discard.
    server.respondWith(503, {{"detail", "down"}}, {.pathPrefix = "/api/v1/media/"});
    record(2);
    dialog()->recordButton()->click();
    ASSERT_TRUE(waitUntil([this] { return dialog()->recState() == Rec::idle && !error().isEmpty(); }));
    EXPECT_EQ(dialog()->mediaId(), first);
    EXPECT_TRUE(recordings().isEmpty()) << "a failed upload is not kept for later";
}

TEST_F(ProjectUpdateDialogTest, RemovedRecordingIsNotPosted)
{
    server.queueTranscription("done", "");
    open();
    record(2);
    dialog()->recordButton()->click();
    ASSERT_TRUE(waitUntil([this] { return dialog()->mediaId().has_value(); }));
    // The note is attached by now, so removing it has to clear an id that is already set. The
    // update then goes out with its text alone.
    dialog()->removeRecordingButton()->click();
    EXPECT_FALSE(dialog()->attachedRow()->isVisibleTo(dialog()));
    dialog()->textEdit()->setPlainText(QStringLiteral("All good"));
    dialog()->postButton()->click();
    ASSERT_TRUE(closed());
    const auto posted = updates();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].body, QStringLiteral("All good"));
    EXPECT_FALSE(posted[0].mediaId.has_value());
}

TEST_F(ProjectUpdateDialogTest, DictatedWordsFollowTheTextAndStayAfterDiscard)
{
    // Chosen before the recording starts, so that the record button leads to dictation and not to
    // a file.
    useDeviceEngine();
    open();
    dialog()->textEdit()->setPlainText(QStringLiteral("Notes:"));
    record(1);
    EXPECT_TRUE(dialog()->listeningLabel()->isVisibleTo(dialog()));
    // Each delivery holds the whole phrase so far and replaces the one before it. "fixed" followed
    // by "fixed the login" leaves one line under "Notes:", not both.
    recognizer.deliver(QStringLiteral("fixed"));
    recognizer.deliver(QStringLiteral("fixed the login"));
    EXPECT_EQ(dialog()->textEdit()->toPlainText(), QStringLiteral("Notes:\nfixed the login"));
    // Discarding stops the recognizer but takes back nothing already written: dictated words count
    // as the user's text.
    dialog()->discardButton()->click();
    ASSERT_TRUE(reaches(Rec::idle));
    EXPECT_FALSE(recognizer.listening);
    EXPECT_EQ(dialog()->textEdit()->toPlainText(), QStringLiteral("Notes:\nfixed the login"));
    EXPECT_FALSE(dialog()->mediaId().has_value());
    EXPECT_EQ(microphone->starts, 0) << "dictation records no file";
}

TEST_F(ProjectUpdateDialogTest, RefusalsShowTheirMessageAndStayIdle)
{
    microphone->permitted = false;
    open();
    // Clicked directly, because record() asserts that recording begins and here it must not.
    dialog()->recordButton()->click();
    ASSERT_TRUE(waitUntil([this] { return error() == QStringLiteral("Microphone permission denied."); }));
    EXPECT_EQ(dialog()->recState(), Rec::idle);
    // Permission is given back so that the next refusal can come from the recognizer alone. The
    // wait compares the full message, as the earlier one may still be showing.
    microphone->permitted = true;
    recognizer.available = false;
    useDeviceEngine();
    dialog()->recordButton()->click();
    ASSERT_TRUE(waitUntil(
        [this] { return error() == QStringLiteral("Speech recognition is not available on this device."); }));
    EXPECT_EQ(dialog()->recState(), Rec::idle);
}

TEST_F(ProjectUpdateDialogTest, CloseAndOpenProjectDiscardARecordingInProgress)
{
    open(false);
    EXPECT_FALSE(dialog()->openProjectButton()->isVisibleTo(dialog()));
    record(3);
    dialog()->closeButton()->click();
    ASSERT_TRUE(closed());
    // Deleting the file may finish after the dialog has gone, so it is waited for separately.
    EXPECT_TRUE(waitUntil([this] { return recordings().isEmpty(); }));
    EXPECT_TRUE(updates().empty());

    open(false);
    record(2);
    // The key goes to the text field, where the focus is while typing, so Esc has to work from
    // there and not just on the dialog itself.
    QTest::keyClick(dialog()->textEdit(), Qt::Key_Escape);
    ASSERT_TRUE(closed()) << "Esc closes it as the close button does";
    EXPECT_TRUE(waitUntil([this] { return recordings().isEmpty(); }));
    EXPECT_TRUE(updates().empty());

    // Outside the main window the main window is asked to open the project.
    QStringList asked;
    const int listener =
        ui::WindowBus::instance().registerWindow([&asked](const QString& message, const QVariant& argument) {
            asked << message + ' ' + argument.toString();
        });
    open(true);
    EXPECT_EQ(dialog()->openProjectButton()->text(), QStringLiteral("Open project"));
    record(3);
    dialog()->openProjectButton()->click();
    ASSERT_TRUE(closed());
    EXPECT_TRUE(waitUntil([this] { return recordings().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&asked] { return !asked.isEmpty(); }));
    ui::WindowBus::instance().unregisterWindow(listener);
    // The listener joins message and argument with a blank. Checking the end pins the route and
    // the project id while leaving the message name open.
    EXPECT_TRUE(asked.value(0).endsWith(QStringLiteral(" /project/") + project.id))
        << asked.join(',').toStdString();
}

TEST_F(ProjectUpdateDialogTest, AnUploadUnderWayWhenTheDialogClosesIsStillStoredAndItsFileGoes)
{
    // Holding back one media response by 300 ms keeps the upload unfinished long enough to close
    // the dialog in the middle of it.
    server.delayResponses(std::chrono::milliseconds(300), {.pathPrefix = "/media/", .times = 1});
    open(false);
    record(2);
    dialog()->recordButton()->click();
    ASSERT_TRUE(reaches(Rec::uploading));
    dialog()->closeButton()->click();
    ASSERT_TRUE(closed());

    // The row appears after the dialog is closed, so the upload and its storing must not depend on
    // the dialog's lifetime. No update is posted, since nobody pressed the post button.
    EXPECT_TRUE(waitUntil([this] {
        return !await(appServices->databaseProvider.read().run([](sql::Connection& c) {
                    return sql::select<db::MediaItemsTable>(c);
                })).empty();
    })) << "the media item the server made is stored";
    EXPECT_TRUE(waitUntil([this] { return recordings().isEmpty(); }));
    EXPECT_TRUE(updates().empty());
}

TEST_F(ProjectUpdateDialogTest, PostUpdateForProjectOpensOnlyForAStoredProject)
{
    // An id without a stored row must open nothing; draining the events lets the lookup come to
    // its end before the check.
    ui::postUpdateForProject(&window, *appServices, QStringLiteral("no-such-project"));
    drainEvents();
    EXPECT_EQ(dialog(), nullptr);

    // The result is kept so that the end of the call can be checked too: once the dialog has been
    // closed it must be finished.
    auto done = ui::postUpdateForProject(&window, *appServices, project.id, false);
    ASSERT_TRUE(waitUntil([this] { return dialog() != nullptr; }));
    EXPECT_FALSE(dialog()->openProjectButton()->isVisibleTo(dialog()));
    dialog()->closeButton()->click();
    EXPECT_TRUE(waitUntil([&done] { return done.isFinished(); }));
}

} // namespace
} // namespace tavrik::test

namespace tavrik::test {
namespace {

TEST_F(ProjectUpdateDialogTest, AProjectNameFromTheServerShowsAsPlainTextAndAMegabyteOneOpensAtOnce)
{
    // The name holds markup and an ampersand, so a label that guessed its text format would show
    // bold text instead of the characters themselves.
    project.name = QStringLiteral("Launch <b>x</b> & co");
    open();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog()->titleLabel()->text(), u"Update — Launch <b>x</b> & co");
    EXPECT_EQ(shownToolTip(dialog()->titleLabel()->toolTip()), u"Update — Launch <b>x</b> & co");
    EXPECT_EQ(dialog()->windowTitle(), u"Update — Launch <b>x</b> & co");
    // The first dialog has to be gone before the next open(), since dialog() returns whichever one
    // is open.
    dialog()->closeDialog();
    ASSERT_TRUE(closed());

    // The phrase is 24 characters long, and 4 * 1024 * 1024 / 24 rounds down to 174762 repeats,
    // which makes a name of 4194288 characters.
    project.name = QStringLiteral("Paragraph & <b>more</b> ").repeated(4 * 1024 * 1024 / 24);
    QElapsedTimer opening;
    opening.start();
    open();
    ASSERT_NE(dialog(), nullptr);
    // Runs the event loop once inside the measured span, so that layout and painting of the long
    // name count as well.
    QTest::qWait(1);
    EXPECT_LT(opening.elapsed(), test::hangGuardMs);
    const QString title = dialog()->titleLabel()->text();
    EXPECT_TRUE(title.startsWith(u"Update — Paragraph & <b>more</b>") && title.endsWith(u'…'));
    // With the window title held under 1000 characters below, this bounds the label too. The
    // ellipsis checked above shows that the name was cut.
    EXPECT_LE(title.size(), dialog()->windowTitle().size()) << "the label lays out no more than the cut name";
    EXPECT_LT(dialog()->windowTitle().size(), 1000) << "the window manager gets a title, not the paragraph";
    EXPECT_LT(dialog()->titleLabel()->toolTip().size(), 4000);
}

} // namespace
} // namespace tavrik::test
