/*
 * Follows the voice sheet from the first tap to what is written: tasks, a note, a queued upload or
 * nothing. A test opens the sheet for a list or a note, presses its real controls, waits for a
 * stage and then reads the database, the queue and the recordings folder. Server answers and
 * faults have to be set before the step that sends the request. The recurring rule is who owns an
 * audio file: the sheet clears away its own recordings unless they are kept for later, while a
 * file shared by the user stays.
 */
#include "voice_sheet_fixture.h"

#include "features/voice/voice_mic_button.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tavrik::test {
namespace {

using ui::VoiceStage;
using ui::VoiceTarget;

class VoiceSheetTest : public VoiceFixture {
protected:
    // Sets the text as a whole, as if the user had replaced it, so nothing of an earlier
    // transcript is left.
    void typeTranscript(const QString& text) { sheet()->transcriptEdit()->setPlainText(text); }
    // Empty while the label is hidden, so a text left in a hidden label does not count as a
    // message.
    QString error() { return sheet()->errorLabel()->isVisible() ? sheet()->errorLabel()->text() : QString(); }
};

TEST_F(VoiceSheetTest, RecordingIsUploadedTranscribedAndItsFileRemoved)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    // The transcript is queued before the recording, since the upload follows the stop without a
    // further press.
    server.queueTranscription("done", "Buy milk. Call Ana");
    open(VoiceTarget::forList(list.id));
    EXPECT_EQ(sheet()->titleLabel()->text(), QStringLiteral("Voice task"));
    EXPECT_EQ(sheet()->hintLabel()->text(),
              QStringLiteral("Tap the mic and speak. We transcribe it with ElevenLabs."));

    sheet()->micButton()->click();
    ASSERT_TRUE(reachesStage(VoiceStage::recording));
    EXPECT_TRUE(sheet()->micButton()->isRecording());
    EXPECT_EQ(sheet()->hintLabel()->text(), QStringLiteral("Recording… tap stop when you are done."));
    // 75 seconds show as 01:15 and are stored as 75000 ms. The clock and the timers are both
    // moved, so that the label and the measured duration agree.
    clock.advanceSecs(75);
    timers.advance(std::chrono::seconds(75));
    EXPECT_EQ(sheet()->elapsedLabel()->text(), QStringLiteral("01:15"));
    EXPECT_EQ(recordings().size(), 1);
    sheet()->micButton()->click();

    ASSERT_TRUE(reachesStage(VoiceStage::review));
    EXPECT_EQ(sheet()->transcriptEdit()->toPlainText(), QStringLiteral("Buy milk. Call Ana"));
    // Asks whether the row would show within the sheet, without depending on whether the window
    // around it is on screen.
    EXPECT_TRUE(sheet()->mediaRow()->isVisibleTo(sheet()));
    const std::optional<db::MediaItem> media = storedMedia(*sheet()->controller().mediaId());
    ASSERT_TRUE(media);
    EXPECT_EQ(media->durationMs, 75000);
    // The file was there during the recording, as counted above; it goes once the upload has
    // succeeded.
    EXPECT_TRUE(recordings().isEmpty()) << "the server has the recording";
    EXPECT_EQ(sheet()->saveButton()->text(), QStringLiteral("Add task"));
}

TEST_F(VoiceSheetTest, SavingWithoutExtractionWritesOneVoiceTaskDatedTodayOnlyInTheMainList)
{
    // The main list comes first and gets today's date; the ordinary list, with the same steps,
    // must leave the date unset.
    for (const bool main : {true, false}) {
        const db::TaskList list = makeList(main ? QStringLiteral("Today") : QStringLiteral("Errands"), main);
        // The blanks at both ends must be gone from the title and from the stored transcript.
        server.queueTranscription("done", "  Water the plants  ");
        open(VoiceTarget::forList(list.id));
        recordFor(3);
        ASSERT_TRUE(reachesStage(VoiceStage::review));
        // Read before saving, because the controller goes away with the sheet.
        const QString mediaId = *sheet()->controller().mediaId();
        sheet()->saveButton()->click();
        ASSERT_TRUE(sheetClosed());

        const auto tasks = tasksOf(list.id);
        ASSERT_EQ(tasks.size(), 1u);
        EXPECT_EQ(tasks[0].title, QStringLiteral("Water the plants"));
        EXPECT_EQ(tasks[0].type, QStringLiteral("voice"));
        EXPECT_EQ(tasks[0].transcript, QStringLiteral("Water the plants"));
        EXPECT_EQ(tasks[0].mediaId, mediaId);
        if (main)
            EXPECT_EQ(tasks[0].scheduledDate, repo::dateOnly(clock.now()));
        else
            EXPECT_FALSE(tasks[0].scheduledDate.has_value());
    }
}

TEST_F(VoiceSheetTest, ExtractedTasksAreWrittenInOrderWithOnlyTheFirstCarryingTheVoice)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    // Opens in review with the text already in place, so no recording or upload takes part and
    // there is no media id.
    ui::showTranscriptSheet(&window, *appServices, VoiceTarget::forList(list.id),
                            QStringLiteral("buy milk. call Ana. book a table"));
    ASSERT_TRUE(reachesStage(VoiceStage::review));
    EXPECT_EQ(sheet()->extractButton()->text(), QStringLiteral("Extract tasks"));
    sheet()->extractButton()->click();
    ASSERT_TRUE(reachesStage(VoiceStage::review));
    // The stage alone does not tell that the extraction has finished, as the sheet was in review
    // before the press. The three boxes do.
    ASSERT_TRUE(waitUntil([this] { return sheet()->taskBoxes().size() == 3; }));
    EXPECT_EQ(sheet()->saveButton()->text(), QStringLiteral("Add 3 tasks"));
    EXPECT_EQ(sheet()->extractButton()->text(), QStringLiteral("Extract again"));
    // Unticks the middle of the three, "Call Ana", so the count on the button falls from 3 to 2
    // and the order of the other two can be checked.
    sheet()->taskBoxes()[1]->click();
    EXPECT_EQ(sheet()->saveButton()->text(), QStringLiteral("Add 2 tasks"));

    sheet()->saveButton()->click();
    ASSERT_TRUE(sheetClosed());
    const auto tasks = tasksOf(list.id);
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].title, QStringLiteral("Buy milk"));
    EXPECT_EQ(tasks[0].type, QStringLiteral("voice"));
    // The first saved task keeps the entire text, including the sentence that was unticked; the
    // second is a plain text task with no transcript.
    EXPECT_EQ(tasks[0].transcript, QStringLiteral("buy milk. call Ana. book a table"));
    EXPECT_EQ(tasks[1].title, QStringLiteral("Book a table"));
    EXPECT_EQ(tasks[1].type, QStringLiteral("text"));
    EXPECT_TRUE(tasks[1].transcript.isEmpty());
    EXPECT_FALSE(tasks[1].mediaId.has_value());
}

TEST_F(VoiceSheetTest, ExtractedTasksAreWrittenTogetherSoThatSavingAgainAfterAFailureWritesEachOnce)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    ui::showTranscriptSheet(&window, *appServices, VoiceTarget::forList(list.id),
                            QStringLiteral("buy milk. call Ana. book a table"));
    ASSERT_TRUE(reachesStage(VoiceStage::review));
    sheet()->extractButton()->click();
    ASSERT_TRUE(waitUntil([this] { return sheet()->taskBoxes().size() == 3; }));
    // The store refuses the second task, as a full disk would.
    const auto refuse = [this](bool on) {
        await(appServices->databaseProvider.read().run([on](sql::Connection& c) {
            // The trigger lets "Buy milk" in and aborts at "Call Ana". An empty table afterwards
            // therefore means that the first insert was undone too.
            c.execute(on ? QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tasks WHEN NEW.title = "
                                          "'Call Ana' BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                         : QStringLiteral("DROP TRIGGER refuse"));
        }));
    };
    refuse(true);
    sheet()->saveButton()->click();
    // Waits for the save to end, not for the sheet to close, since a failed save leaves it open.
    ASSERT_TRUE(waitUntil([this] { return !sheet()->controller().isSaving(); }));
    EXPECT_NE(sheet(), nullptr) << "the sheet stays open with its ticks";
    EXPECT_TRUE(tasksOf(list.id).empty()) << "none of them is kept when one fails";

    // With the trigger gone the same ticks are saved again. Had the first attempt left "Buy milk"
    // behind, the list compared below would hold it twice.
    refuse(false);
    sheet()->saveButton()->click();
    ASSERT_TRUE(sheetClosed());
    QStringList titles;
    for (const db::Task& task : tasksOf(list.id))
        titles << task.title;
    EXPECT_EQ(titles, (QStringList{"Buy milk", "Call Ana", "Book a table"}));
}

TEST_F(VoiceSheetTest, NothingTickedOrNothingFoundSavesTheWholeTextAsOneVoiceTask)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    // Three blanks count as no text: extraction is disabled and the save button does nothing.
    ui::showTranscriptSheet(&window, *appServices, VoiceTarget::forList(list.id), QStringLiteral("   "));
    ASSERT_TRUE(reachesStage(VoiceStage::review));
    EXPECT_FALSE(sheet()->extractButton()->isEnabled()) << "blank text";
    sheet()->saveButton()->click();
    // Gives a close or a write that was wrongly set off time to happen before the sheet is looked
    // for.
    drainEvents();
    EXPECT_NE(sheet(), nullptr) << "blank text saves nothing";

    // The server finds nothing in text without words.
    typeTranscript(QStringLiteral("..."));
    EXPECT_TRUE(sheet()->extractButton()->isEnabled());
    sheet()->extractButton()->click();
    ASSERT_TRUE(waitUntil([this] { return error() == QStringLiteral("No tasks found in the transcript."); }));
    // An extraction that found nothing still counts as one, so the button offers to extract again
    // while saving falls back to a single task.
    EXPECT_EQ(sheet()->extractButton()->text(), QStringLiteral("Extract again"));
    EXPECT_EQ(sheet()->saveButton()->text(), QStringLiteral("Add task"));

    typeTranscript(QStringLiteral("pay rent. fix bike"));
    sheet()->extractButton()->click();
    ASSERT_TRUE(waitUntil([this] { return sheet()->taskBoxes().size() == 2; }));
    EXPECT_TRUE(error().isEmpty()) << "a later extraction that finds tasks drops the message";
    // Unticking both boxes brings back "Add task": no tick means the text is saved whole, not that
    // nothing is saved.
    for (QCheckBox* box : sheet()->taskBoxes())
        box->click();
    EXPECT_EQ(sheet()->saveButton()->text(), QStringLiteral("Add task"));
    sheet()->saveButton()->click();
    ASSERT_TRUE(sheetClosed());
    const auto tasks = tasksOf(list.id);
    ASSERT_EQ(tasks.size(), 1u);
    // Stands as typed, in lower case and with both sentences. An extracted title would have been
    // split off and capitalised, as "Buy milk" is above.
    EXPECT_EQ(tasks[0].title, QStringLiteral("pay rent. fix bike"));
    EXPECT_EQ(tasks[0].type, QStringLiteral("voice"));
}

TEST_F(VoiceSheetTest, DictatedNoteIsAVoiceNoteWithoutMediaAndItsTitleIsCutAtSixty)
{
    useDeviceEngine();
    appServices->loggedInProvider.set(true);
    // The two sides of the limit: 60 characters are kept whole, while 61 are cut to 57 plus an
    // ellipsis, which makes a title of 58.
    const QString sixty(60, u'a');
    const QString sixtyOne(61, u'b');
    for (const auto& [firstLine, title] :
         {std::pair{sixty, sixty}, std::pair{sixtyOne, QString(57, u'b') + QStringLiteral("…")}}) {
        open(VoiceTarget::forNote());
        EXPECT_EQ(sheet()->titleLabel()->text(), QStringLiteral("Voice note"));
        EXPECT_EQ(sheet()->hintLabel()->text(),
                  QStringLiteral("Tap the mic and speak. Your phone transcribes it offline."));
        sheet()->micButton()->click();
        ASSERT_TRUE(reachesStage(VoiceStage::recording));
        EXPECT_EQ(sheet()->hintLabel()->text(), QStringLiteral("Listening… tap stop when you are done."));
        recognizer.deliver(QStringLiteral("first words"));
        EXPECT_EQ(sheet()->wordsLabel()->text(), QStringLiteral("first words"));
        EXPECT_TRUE(sheet()->wordsLabel()->isVisibleTo(sheet()));
        // A delivery replaces the words before it, so "first words" does not reach the note. The
        // line break shows that the title is taken from the first line while the body keeps the
        // rest.
        recognizer.deliver(firstLine + QStringLiteral("\nmore"));
        sheet()->micButton()->click();
        ASSERT_TRUE(reachesStage(VoiceStage::review));
        EXPECT_FALSE(recognizer.listening);
        EXPECT_FALSE(sheet()->extractButton()->isVisible()) << "notes have no extraction";
        EXPECT_EQ(sheet()->saveButton()->text(), QStringLiteral("Add note"));
        sheet()->saveButton()->click();
        ASSERT_TRUE(sheetClosed());

        const auto stored = notes();
        ASSERT_FALSE(stored.empty());
        // The note of the first round is still stored in the second. The rows are told apart by
        // their first line, one made of a's and the other of b's.
        const auto note = std::find_if(stored.begin(), stored.end(),
                                       [&](const db::Note& n) { return n.body.startsWith(firstLine); });
        ASSERT_NE(note, stored.end());
        EXPECT_EQ(note->title, title);
        EXPECT_TRUE(note->isVoice);
        EXPECT_FALSE(note->mediaId.has_value());
        // Saving also opens the new note, so the route has to end in its id.
        EXPECT_EQ(appServices->routerProvider.read().currentPath(), QStringLiteral("/note/") + note->id);
    }
}

TEST_F(VoiceSheetTest, LongDictatedWordsShowAtMostThreeLinesEndingInAnEllipsis)
{
    useDeviceEngine();
    open(VoiceTarget::forNote());
    sheet()->micButton()->click();
    ASSERT_TRUE(reachesStage(VoiceStage::recording));
    // Trimmed, so that the controller's transcript can be compared with it character for character
    // at the end.
    const QString words = QStringLiteral("and then we talked about the garden ").repeated(40).trimmed();
    recognizer.deliver(words);
    QLabel* shown = sheet()->wordsLabel();
    // How the words wrap depends on the width of the label, so it has to be laid out before its
    // lines can be counted.
    ASSERT_TRUE(waitUntil([&] { return shown->isVisible() && shown->width() > 0; }));
    // The label's text carries its own line breaks, which makes the lines countable without
    // measuring.
    const QStringList lines = shown->text().split(u'\n');
    EXPECT_LE(lines.size(), 3);
    EXPECT_TRUE(shown->text().endsWith(u'…')) << shown->text().toStdString();
    // Three line heights plus 4 pixels of leeway; a fourth line would not fit into that.
    EXPECT_LE(shown->height(), shown->fontMetrics().lineSpacing() * 3 + 4);
    EXPECT_EQ(sheet()->controller().transcript(), words) << "only the line is cut, not the words";
}

TEST_F(VoiceSheetTest, RefusedMicrophoneAndMissingRecognizerStayIdleWithTheirMessage)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    microphone->permitted = false;
    open(VoiceTarget::forList(list.id));
    sheet()->micButton()->click();
    ASSERT_TRUE(waitUntil([this] { return error() == QStringLiteral("Microphone permission denied."); }));
    EXPECT_EQ(sheet()->controller().stage(), VoiceStage::idle);
    // Permission is asked before the recorder is touched, so a refusal must leave the number of
    // starts at zero.
    EXPECT_EQ(microphone->starts, 0);

    // The same sheet goes on to the second failure. The microphone is allowed again so that the
    // new message can come from the recognizer alone.
    microphone->permitted = true;
    recognizer.available = false;
    useDeviceEngine();
    sheet()->micButton()->click();
    ASSERT_TRUE(waitUntil(
        [this] { return error() == QStringLiteral("Speech recognition is not available on this device."); }));
    EXPECT_EQ(sheet()->controller().stage(), VoiceStage::idle);
    EXPECT_FALSE(sheet()->saveForLaterButton()->isVisible()) << "there is no recording to keep";
}

TEST_F(VoiceSheetTest, DiscardDeletesTheRecordingOrEmptiesTheDictatedText)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    open(VoiceTarget::forList(list.id));
    sheet()->micButton()->click();
    ASSERT_TRUE(reachesStage(VoiceStage::recording));
    // Shows that there is a file to delete; without it the empty folder below would prove nothing.
    EXPECT_EQ(recordings().size(), 1);
    sheet()->discardButton()->click();
    ASSERT_TRUE(reachesStage(VoiceStage::idle));
    EXPECT_TRUE(waitUntil([this] { return recordings().isEmpty(); }));
    EXPECT_EQ(timers.activeCount(), 0) << "the tick ends with the recording";

    // The engine is changed while the sheet is open, so the next press has to go by the setting of
    // that moment.
    useDeviceEngine();
    sheet()->micButton()->click();
    ASSERT_TRUE(reachesStage(VoiceStage::recording));
    recognizer.deliver(QStringLiteral("never mind"));
    sheet()->discardButton()->click();
    ASSERT_TRUE(reachesStage(VoiceStage::idle));
    // With dictation there is no file to remove: what must go is the text, and the recognizer must
    // stop listening.
    EXPECT_TRUE(sheet()->controller().transcript().isEmpty());
    EXPECT_FALSE(recognizer.listening);
}

TEST_F(VoiceSheetTest, InterruptedRecordingEndsWithAMessageAndLeavesNoFile)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    open(VoiceTarget::forList(list.id));
    sheet()->micButton()->click();
    ASSERT_TRUE(reachesStage(VoiceStage::recording));
    ASSERT_NE(lastMicrophone, nullptr);
    // Ends the recording from the recorder's side, without a press, as the platform would on a
    // full disk.
    lastMicrophone->interrupt(QStringLiteral("No space left on device"));
    ASSERT_TRUE(reachesStage(VoiceStage::idle));
    EXPECT_EQ(error(),
              QStringLiteral("The recording stopped before it was complete (the disk may be full or the "
                             "microphone removed) and was not kept."));
    EXPECT_TRUE(recordings().isEmpty());
    // The broken recording is dropped, so there is nothing that could be saved for later.
    EXPECT_FALSE(sheet()->saveForLaterButton()->isVisible());
}

TEST_F(VoiceSheetTest, FailedUploadKeepsTheRecordingForALaterUploadOfAListTarget)
{
    const db::TaskList main = makeList(QStringLiteral("Today"), true);
    // No limit on the number of times, so the uploads go on failing until the faults are cleared.
    server.respondWith(503, {{"detail", "down for maintenance"}}, {.pathPrefix = "/api/v1/media/"});
    open(VoiceTarget::forList(main.id));
    recordFor(2);
    // Both conditions are needed: the stage is idle before a recording as well, and the message
    // tells that this one has been through its upload.
    ASSERT_TRUE(waitUntil(
        [this] { return sheet()->controller().stage() == VoiceStage::idle && !error().isEmpty(); }));
    EXPECT_EQ(recordings().size(), 1) << "the recording waits";
    ASSERT_TRUE(sheet()->saveForLaterButton()->isVisible());
    EXPECT_EQ(sheet()->saveForLaterButton()->text(), QStringLiteral("Save now, transcribe when online"));

    sheet()->saveForLaterButton()->click();
    ASSERT_TRUE(sheetClosed());
    const auto tasks = tasksOf(main.id);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].title, QStringLiteral("Voice note (will be transcribed when online)"));
    EXPECT_EQ(tasks[0].type, QStringLiteral("voice"));
    EXPECT_EQ(tasks[0].scheduledDate, repo::dateOnly(clock.now()));
    const QString path = QDir(recordingsFolder()).filePath(recordings().value(0));
    // The queue entry ties the file to the task by id; two recorded seconds are stored as 2000 ms.
    EXPECT_EQ(queuedUploads(),
              QStringLiteral(R"([{"path":"%1","duration_ms":2000,"task":"%2"}])").arg(path, tasks[0].id));
}

TEST_F(VoiceSheetTest, ClosingTheSheetRemovesItsRecordingUnlessItWasKeptForLater)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    // A file of the user's own stays where it was.
    server.respondWith(503, {{"detail", "down"}}, {.pathPrefix = "/api/v1/media/", .times = 1});
    const QString shared = userAudioFile();
    ui::showAudioImportSheet(&window, *appServices, VoiceTarget::forList(list.id), shared);
    ASSERT_TRUE(waitUntil([this] { return sheet()->saveForLaterButton()->isVisible(); }));
    // Escape dismisses the sheet without saving, although the save-for-later button was on offer.
    QTest::keyClick(ui::BottomSheet::openOver(&window), Qt::Key_Escape);
    ASSERT_TRUE(sheetClosed());
    // The closed sheet is deleted later through a posted event. Delivering it here makes sure that
    // the sheet's own clean-up has run before the file is looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(QFile::exists(shared));
    server.clearFaults();

    // The ways a recording can be left over when the sheet closes: its upload has failed, for
    // either target, or is still on its way.
    struct Case {
        const char* name;
        VoiceTarget target;
        bool uploadStillRunning;
    };
    for (const Case& c : {Case{"failed upload to a list", VoiceTarget::forList(list.id), false},
                          Case{"failed upload to a note", VoiceTarget::forNote(), false},
                          Case{"upload still running", VoiceTarget::forList(list.id), true}}) {
        SCOPED_TRACE(c.name);
        // A slow answer instead of an error: 300 ms leave time to close the sheet while the
        // request is still out.
        if (c.uploadStillRunning)
            server.delayResponses(std::chrono::milliseconds(300),
                                  {.pathPrefix = "/api/v1/media/", .times = 1});
        else
            server.respondWith(503, {{"detail", "down"}}, {.pathPrefix = "/api/v1/media/", .times = 1});
        open(c.target);
        recordFor(2);
        // A running upload has no message to wait for.
        if (!c.uploadStillRunning) {
            ASSERT_TRUE(waitUntil([this] { return !error().isEmpty(); }));
        }
        // The recording has to be there at the moment of closing, or its absence afterwards would
        // mean nothing.
        ASSERT_EQ(recordings().size(), 1);
        QTest::keyClick(ui::BottomSheet::openOver(&window), Qt::Key_Escape);
        ASSERT_TRUE(sheetClosed());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Waits, because with the upload still running the file may go a little after the sheet.
        EXPECT_TRUE(waitUntil([this] { return recordings().isEmpty(); }));
        // A delay or error that was not used up must not reach the next case.
        server.clearFaults();
    }
}

TEST_F(VoiceSheetTest, ARecordingThatCouldNotBeFinishedIsSaidToBeLost)
{
    open(VoiceTarget::forNote());
    // Set after the sheet is open and still effective, since the recorder shares the script with
    // the fixture.
    microphone->producesFile = false; // the disk filled up as the file was finished
    recordFor(2);
    ASSERT_TRUE(reachesStage(VoiceStage::idle));
    // The user is told that the recording is lost, in the same words as in the other voice views.
    EXPECT_EQ(error(), QStringLiteral("The recording could not be saved (the disk may be full)."));
    EXPECT_TRUE(recordings().isEmpty()) << "what the microphone could not finish goes";
}

TEST_F(VoiceSheetTest, FailedUploadOfANoteOffersNoSaveForLater)
{
    server.respondWith(503, {{"detail", "down"}}, {.pathPrefix = "/api/v1/media/"});
    open(VoiceTarget::forNote());
    recordFor(2);
    ASSERT_TRUE(waitUntil(
        [this] { return sheet()->controller().stage() == VoiceStage::idle && !error().isEmpty(); }));
    // A queue entry names a task to be filled in later, and a note target has none, so the button
    // stays hidden.
    EXPECT_FALSE(sheet()->saveForLaterButton()->isVisible());

    // The first recording is still kept at this point. If the second were put beside it, the
    // folder would hold two files instead of one.
    recordFor(2);
    ASSERT_TRUE(waitUntil([this] { return sheet()->controller().stage() == VoiceStage::idle; }));
    EXPECT_EQ(recordings().size(), 1) << "a new recording replaces the one whose upload failed";
}

TEST_F(VoiceSheetTest, SharedFileKeptForLaterIsQueuedAsAPrivateCopyAndTheUsersFileSurvivesTheUpload)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    server.respondWith(503, {{"detail", "down"}}, {.pathPrefix = "/api/v1/media/"});
    const QString shared = userAudioFile();
    ui::showAudioImportSheet(&window, *appServices, VoiceTarget::forList(list.id), shared);
    ASSERT_TRUE(waitUntil([this] { return sheet()->saveForLaterButton()->isVisible(); }));
    sheet()->saveForLaterButton()->click();
    ASSERT_TRUE(sheetClosed());

    // The user may move or delete the shared file before the upload is tried again, so the queue
    // must point to a copy.
    ASSERT_EQ(recordings().size(), 1) << "the queue holds a copy of its own";
    const QString copy = QDir(recordingsFolder()).filePath(recordings().value(0));
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".m4a")));
    // Takes away the read and write bits of owner and user; whatever remains would be access for
    // others or the right to execute, and nothing may remain.
    EXPECT_EQ(QFile::permissions(copy) &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("shared audio"));
    const auto tasks = tasksOf(list.id);
    ASSERT_EQ(tasks.size(), 1u);
    // The length of an imported file is not measured, so the entry holds null where a recording
    // would have its milliseconds.
    EXPECT_EQ(queuedUploads().toStdString(),
              QStringLiteral(R"([{"path":"%1","duration_ms":null,"task":"%2"}])")
                  .arg(copy, tasks[0].id)
                  .toStdString());

    // The 503 has no limit, so it must be lifted before the flush; the 1 returned is the one
    // queued upload going through.
    server.clearFaults();
    EXPECT_EQ(await(appServices->pendingUploadsProvider.read().flush()), 1);
    EXPECT_TRUE(recordings().isEmpty()) << "the sent copy goes";
    EXPECT_TRUE(QFile::exists(shared)) << "a shared file is the user's own";
}

TEST_F(VoiceSheetTest, SharedFileThatCannotBeReadIsNotQueuedAndTheSheetSaysWhy)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    server.respondWith(503, {{"detail", "down"}}, {.pathPrefix = "/api/v1/media/"});
    const QString shared = userAudioFile();
    ui::showAudioImportSheet(&window, *appServices, VoiceTarget::forList(list.id), shared);
    ASSERT_TRUE(waitUntil([this] { return sheet()->saveForLaterButton()->isVisible(); }));
    // The label already shows why the upload failed, so a wait for any message would end at once.
    // The text is kept to wait for a different one.
    const QString uploadError = error();
    // Removed after the failed upload and before the button is pressed, so it is the copying that
    // fails.
    ASSERT_TRUE(QFile::remove(shared));
    sheet()->saveForLaterButton()->click();
    ASSERT_TRUE(waitUntil([&] { return error() != uploadError; }));
    EXPECT_NE(ui::BottomSheet::openOver(&window), nullptr);
    // Neither half may be left behind: a task without a queue entry would wait for a transcript
    // that cannot come.
    EXPECT_TRUE(tasksOf(list.id).empty());
    // A queue that was not written and one that was written empty are both accepted.
    EXPECT_TRUE(queuedUploads().isEmpty() || queuedUploads() == QStringLiteral("[]"));
}

TEST_F(VoiceSheetTest, ImportedFileIsUploadedWithoutDurationAndKeptWhereItWas)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    // The upload succeeds and the transcription fails, so the sheet goes on to review with an
    // empty text and does not return to idle.
    server.queueTranscription("failed", "");
    const QString shared = userAudioFile();
    ui::showAudioImportSheet(&window, *appServices, VoiceTarget::forList(list.id), shared);
    ASSERT_TRUE(reachesStage(VoiceStage::review));
    const auto media = storedMedia(*sheet()->controller().mediaId());
    ASSERT_TRUE(media);
    EXPECT_FALSE(media->durationMs.has_value());
    EXPECT_TRUE(QFile::exists(shared)) << "a shared file is the user's own";
    EXPECT_TRUE(sheet()->transcriptEdit()->toPlainText().isEmpty());
    EXPECT_EQ(error(), QStringLiteral("Transcription failed — you can type the text yourself or retry."));

    // A failed attempt can still bring some text; it is shown together with the message.
    server.queueTranscription("failed", "half");
    sheet()->retranscribeButton()->click();
    ASSERT_TRUE(waitUntil([this] { return error() == QStringLiteral("Still failing."); }));
    EXPECT_EQ(sheet()->transcriptEdit()->toPlainText(), QStringLiteral("half"));
    server.queueTranscription("done", "the whole text");
    sheet()->retranscribeButton()->click();
    // Waits for the text, as the stage stays in review; the message must be gone by the time the
    // text is complete.
    ASSERT_TRUE(waitUntil(
        [this] { return sheet()->transcriptEdit()->toPlainText() == QStringLiteral("the whole text"); }));
    EXPECT_TRUE(error().isEmpty());
}

} // namespace
} // namespace tavrik::test

namespace tavrik::test {
namespace {

TEST_F(VoiceSheetTest, SheetFitsTheStageItShows)
{
    useDeviceEngine();
    open(ui::VoiceTarget::forNote());
    QFrame* panel = ui::BottomSheet::openOver(&window)->panel();
    // QRect::bottom() is top + height - 1, so a panel resting on the lower edge of the 640 pixel
    // window has its bottom at 639. Measuring starts once it has arrived there.
    ASSERT_TRUE(waitUntil([&] { return panel->geometry().bottom() == window.height() - 1; }));
    const int idleHeight = panel->height();
    sheet()->micButton()->click();
    ASSERT_TRUE(reachesStage(ui::VoiceStage::recording));
    recognizer.deliver(QStringLiteral("a few words"));
    sheet()->micButton()->click();
    ASSERT_TRUE(reachesStage(ui::VoiceStage::review));
    // The panel may take some time to grow, so its height is waited for. It has to grow upwards,
    // which is why the bottom is compared again.
    EXPECT_TRUE(waitUntil([&] { return panel->height() > idleHeight; }))
        << "the review is taller than the mic";
    EXPECT_EQ(panel->geometry().bottom(), window.height() - 1);
}

} // namespace
} // namespace tavrik::test

namespace tavrik::test {
namespace {

TEST_F(VoiceSheetTest, DismissingTheSheetWhileRecordingWritesNothingAndLeavesNoFile)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    open(ui::VoiceTarget::forList(list.id));
    sheet()->micButton()->click();
    ASSERT_TRUE(reachesStage(ui::VoiceStage::recording));
    ASSERT_EQ(recordings().size(), 1);
    QTest::keyClick(ui::BottomSheet::openOver(&window), Qt::Key_Escape);
    ASSERT_TRUE(sheetClosed());
    // Runs the deletion of the closed sheet now, so the recording, the tasks and the ticks are
    // checked after its clean-up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(recordings().isEmpty());
    EXPECT_TRUE(tasksOf(list.id).empty());
    // A tick left running would go on calling for a sheet that is no longer there.
    EXPECT_EQ(timers.activeCount(), 0);
}

// The sheet may go while the microphone is still starting or still finishing the file; the file goes too.
TEST_F(VoiceSheetTest, DismissingTheSheetWhileTheMicrophoneStartsOrFinishesLeavesNoFile)
{
    // Has to be set before the sheet is opened, because the kind of recorder is settled when it is
    // made.
    microphoneIsSlow = true;
    for (const bool finishing : {false, true}) {
        SCOPED_TRACE(finishing ? "finishing the file" : "starting");
        open(ui::VoiceTarget::forNote());
        sheet()->micButton()->click();
        if (finishing) {
            // In the first round the start is left pending on purpose; here it is completed so
            // that the recording can be stopped and its finish is what stays open.
            lastSlowMicrophone->letStart();
            ASSERT_TRUE(reachesStage(ui::VoiceStage::recording));
            sheet()->micButton()->click();
            // Checked without waiting: the stage changes with the press, while the recorder still
            // owes the finished file.
            ASSERT_EQ(sheet()->controller().stage(), ui::VoiceStage::uploading);
        }
        // The slow microphone writes its file in start(), so there is one to clean up in both
        // rounds.
        ASSERT_EQ(recordings().size(), 1);
        QTest::keyClick(ui::BottomSheet::openOver(&window), Qt::Key_Escape);
        ASSERT_TRUE(sheetClosed());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // No wait here: the file has to be gone once the sheet has been deleted, although the
        // microphone has not answered.
        EXPECT_TRUE(recordings().isEmpty());
    }
}

} // namespace
} // namespace tavrik::test

namespace tavrik::test {
namespace {

// Whether the widget is the sheet open over the window or one of its controls.
bool insideSheet(QWidget* sheetOver, QWidget* widget)
{
    ui::BottomSheet* sheet = ui::BottomSheet::openOver(sheetOver);
    // The sheet and the widget may both be missing, as when no widget has the focus; that counts
    // as outside.
    return sheet && widget && (widget == sheet || sheet->isAncestorOf(widget));
}

TEST_F(VoiceSheetTest, TabKeepsTheKeyboardInTheSheetAndEscapeGivesItBackToTheButtonThatOpenedIt)
{
    auto* opener = new QPushButton(QStringLiteral("Voice"), &window);
    auto* behind = new QPushButton(QStringLiteral("Behind"), &window);
    opener->show();
    behind->show();
    window.activateWindow();
    // Focus changes take effect in an active window, so the keys below would have no receiver
    // without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    opener->setFocus();
    // Opened from the button instead of the window, since the button is where the keyboard must
    // return.
    ui::showVoiceSheet(opener, *appServices, VoiceTarget::forNote());
    ASSERT_NE(sheet(), nullptr);
    for (int press = 0; press < 8; ++press) {
        // Every third press goes backwards: of the eight, presses 2 and 5 are Backtab and the
        // other six Tab. Both directions are tried, with four steps forward on balance.
        QTest::keyClick(QApplication::focusWidget(), press % 3 == 2 ? Qt::Key_Backtab : Qt::Key_Tab);
        ASSERT_TRUE(insideSheet(&window, QApplication::focusWidget()))
            << "press " << press << " took the keyboard to "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing");
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The loop would also pass if the keyboard rested on the sheet as a whole, so this asks for
    // one of the controls inside it.
    EXPECT_NE(QApplication::focusWidget(), sheet()) << "Tab reaches the sheet's controls";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(sheetClosed());
    EXPECT_EQ(QApplication::focusWidget(), opener);
}

TEST_F(VoiceSheetTest, EnterOnTheMicrophoneStartsAndStopsTheRecording)
{
    open(VoiceTarget::forNote());
    sheet()->micButton()->setFocus();
    // Return is the key of the main block and Enter that of the keypad. One starts and the other
    // stops, so both have to press the button.
    QTest::keyClick(sheet()->micButton(), Qt::Key_Return);
    ASSERT_TRUE(reachesStage(VoiceStage::recording));
    QTest::keyClick(sheet()->micButton(), Qt::Key_Enter);
    // What follows the stop depends on how fast the upload goes, so it is enough that the
    // recording stage has been left.
    EXPECT_TRUE(waitUntil([&] { return sheet() && sheet()->controller().stage() != VoiceStage::recording; }));
}

} // namespace
} // namespace tavrik::test
