/*
 * Drives a NoteScreenController directly, without a note page, and checks when the text in its
 * editor becomes a write to the store. Text set by typing, a checkbox or a checklist stays pending
 * until 600 ms pass without a keystroke, flush() is called or the controller is destroyed. The
 * tests move the clock with advance(), then call settle() so that the started writes are stored
 * before they read the note back. Text whose closing save fails goes to UnsavedNoteTexts, from
 * which the next controller for that note takes it.
 */
#include "note_screen_fixture.h"

#include "features/notes/note_screen_controller.h"
#include "data/sync/kept_changes.h"
#include "features/notes/note_unsaved_texts.h"

#include <QSignalSpy>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;
using namespace std::chrono_literals;

class NoteScreenControllerTest : public test::NoteScreenFixture {
protected:
    // Loading is asynchronous, so this waits for isLoaded() before handing the controller out.
    // Destroying the returned pointer stands for closing the page, which is why tests call reset()
    // at a chosen moment.
    std::unique_ptr<NoteScreenController> controllerFor(const db::Note& note)
    {
        auto controller = std::make_unique<NoteScreenController>(appServices(), note.id);
        EXPECT_TRUE(waitUntil([&] { return controller->isLoaded(); }));
        return controller;
    }
};

TEST_F(NoteScreenControllerTest, OpensOnBlocksOnlyWhenTheBodyHasText)
{
    EXPECT_TRUE(controllerFor(makeNote("a", "Hello"))->isPreview());
    EXPECT_FALSE(controllerFor(makeNote("b", ""))->isPreview());
    // Five characters, all white space: what counts is visible text, not the length of the body.
    auto blank = controllerFor(makeNote("c", "  \n \n"));
    EXPECT_FALSE(blank->isPreview());
    // A blank text stays in the text input.
    blank->showPreview();
    EXPECT_FALSE(blank->isPreview());
}

TEST_F(NoteScreenControllerTest, AutosaveWritesOnceAfterTheLastKeystroke)
{
    const db::Note note = makeNote("n", "one");
    auto controller = controllerFor(note);
    // A baseline, because making the note may queue changes of its own. The checks look only at
    // the difference.
    const int before = queuedCount();
    controller->setEditorText(QStringLiteral("one two"));
    advance(400ms);
    controller->setEditorText(QStringLiteral("one two three"));
    advance(400ms);
    settle();
    // 800 ms have passed since the first keystroke but only 400 ms since the second. A timer that
    // did not restart on each keystroke would have written by now.
    EXPECT_EQ(queuedCount(), before);
    // 400 + 200 = 600 ms after the last keystroke the save is due, and both keystrokes end up in a
    // single queued change.
    advance(200ms);
    settle();
    EXPECT_EQ(queuedCount(), before + 1);
    EXPECT_EQ(storedNote(note.id).body, u"one two three");

    // Closing within 600 ms of a keystroke still writes it.
    controller->setEditorText(QStringLiteral("last"));
    // No time is advanced after the keystroke, so the write checked below can only come from the
    // destructor's closing save.
    controller.reset();
    settle();
    EXPECT_EQ(storedNote(note.id).body, u"last");
}

TEST_F(NoteScreenControllerTest, WritesNothingTheUserDidNotChange)
{
    // Stored as a pull may leave it: old line ends and a no-break space.
    db::Note note = makeNote("n", "x");
    note.body = QStringLiteral("a\r\nb\u00a0c");
    changeElsewhere(note);
    const int before = queuedCount();
    // Read only, and with the editor's document filled by the start of editing.
    for (const bool editing : {false, true}) {
        // Each pass has its own controller, destroyed at the end of the pass, so flush(), the
        // timer and the closing save each get a chance to write.
        auto controller = controllerFor(note);
        if (editing)
            controller->editAt(0);
        // The editor text has plain \n line ends and so differs from the stored \r\n body. That
        // difference alone must not count as an edit, or merely opening the note would queue a
        // change.
        EXPECT_EQ(controller->editorText(), QStringLiteral("a\nb\u00a0c"));
        controller->flush();
        advance(1000ms);
    }
    settle();
    EXPECT_EQ(queuedCount(), before);
    EXPECT_EQ(storedNote(note.id).body, note.body);
}

TEST_F(NoteScreenControllerTest, ATickInTheReadingViewIsKeptWhenEditingStartsAndWrittenOnce)
{
    const db::Note note = makeNote("n", "- [ ] a\n- [ ] b");
    auto controller = controllerFor(note);
    const int before = queuedCount();
    // Without a second argument the index counts boxes from the start of the text, from 0, so 1 is
    // the box before "b".
    controller->toggleCheckbox(1);
    controller->editAt(-1);
    EXPECT_EQ(controller->editorText(), u"- [ ] a\n- [x] b");
    advance(600ms);
    settle();
    EXPECT_EQ(storedNote(note.id).body, u"- [ ] a\n- [x] b");
    // The tick and the start of editing together give one change: filling the editor must neither
    // drop the tick nor save it a second time.
    EXPECT_EQ(queuedCount(), before + 1);
}

TEST_F(NoteScreenControllerTest, TakesInANewerStoredBodyWhileNothingIsUnsaved)
{
    const db::Note note = makeNote("n", "first");
    auto controller = controllerFor(note);
    const int before = queuedCount();
    changeElsewhere(note.copyWith({.body = QStringLiteral("from the sticky note")}));
    EXPECT_TRUE(waitUntil([&] { return controller->editorText() == u"from the sticky note"; }));
    // Closing must not write the taken-in text back. It came from the store, so it is not an edit
    // made here.
    controller.reset();
    settle();
    EXPECT_EQ(queuedCount(), before);
    EXPECT_EQ(storedNote(note.id).body, u"from the sticky note");
}

TEST_F(NoteScreenControllerTest, UnsavedTypingWinsOverAChangeFromElsewhere)
{
    const db::Note note = makeNote("n", "first");
    auto controller = controllerFor(note);
    controller->setEditorText(QStringLiteral("typed here"));
    changeElsewhere(note.copyWith({.body = QStringLiteral("elsewhere")}));
    // Gives the outside change time to reach the controller before the text is checked. Otherwise
    // the check could pass merely because nothing had arrived.
    settle();
    EXPECT_EQ(controller->editorText(), u"typed here");
    advance(600ms);
    settle();
    EXPECT_EQ(storedNote(note.id).body, u"typed here");
}

TEST_F(NoteScreenControllerTest, AFailedSaveIsToldAndKeepsTheText)
{
    const db::Note note = makeNote("n", "first");
    auto controller = controllerFor(note);
    // The store refuses every change of a note from now on.
    await(appServices().databaseProvider.read().run([](sql::Connection& c) {
        // The trigger aborts each UPDATE on notes, while reading the note still works, so the
        // stored body can be checked during the failure.
        c.exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE ON notes BEGIN SELECT RAISE(ABORT, 'full'); END"));
    }));
    // The spy must be connected before flush(), or the signal could be missed.
    QSignalSpy failed(controller.get(), &NoteScreenController::saveFailed);
    controller->setEditorText(QStringLiteral("precious"));
    controller->flush();
    EXPECT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(controller->editorText(), u"precious");
    EXPECT_EQ(storedNote(note.id).body, u"first");

    // Once the store takes changes again, the next flush writes the kept text.
    await(appServices().databaseProvider.read().run(
        [](sql::Connection& c) { c.exec(QStringLiteral("DROP TRIGGER refuse")); }));
    // There is no new keystroke here, so this works only if the failed save left the text marked
    // as unsaved.
    controller->flush();
    settle();
    EXPECT_EQ(storedNote(note.id).body, u"precious");
}

TEST_F(NoteScreenControllerTest, ASaveThatFailsAsThePageClosesIsToldOnTheWindowAndTheTextComesBackOnReopening)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    // With the controller gone there is nobody left to receive saveFailed, so the shared keeper
    // needs a window on which to show the message.
    UnsavedNoteTexts::of(appServices()).setWindow(&window);
    const db::Note note = makeNote("n", "first");
    auto controller = controllerFor(note);
    await(appServices().databaseProvider.read().run([](sql::Connection& c) {
        c.exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE ON notes BEGIN SELECT RAISE(ABORT, 'full'); END"));
    }));
    controller->setEditorText(QStringLiteral("precious"));
    // The page closes: the closing save goes on without it.
    controller.reset();
    // The failure arrives some time after reset(). ASSERT ends the test here, since the steps
    // below rely on the save having failed before the trigger is dropped.
    ASSERT_TRUE(waitUntil([&] {
        Toast* toast = Toast::current(&window);
        return toast && toast->text() ==
                            u"Could not save the note. Your text is kept: open the note again to save it.";
    }));
    EXPECT_EQ(storedNote(note.id).body, u"first");

    await(appServices().databaseProvider.read().run(
        [](sql::Connection& c) { c.exec(QStringLiteral("DROP TRIGGER refuse")); }));
    controller = controllerFor(note);
    // The kept text wins over the stored "first" and counts as unsaved, so the autosave below
    // writes it without another keystroke.
    EXPECT_EQ(controller->editorText(), u"precious");
    advance(600ms);
    settle();
    EXPECT_EQ(storedNote(note.id).body, u"precious");
}

TEST_F(NoteScreenControllerTest, TextKeptFromAFailedClosingSaveOutlivesTheProgramButNotTheAccount)
{
    // Reads the raw stored value rather than asking UnsavedNoteTexts, because take() would hand
    // the text over. A missing value reads as empty.
    const auto storedKept = [this] {
        return await(appServices().databaseProvider.read().getValue(
                         QString::fromLatin1(UnsavedNoteTexts::storageKey)))
            .value_or(QString());
    };
    const auto refuseNoteChanges = [this](bool refuse) {
        await(appServices().databaseProvider.read().run([refuse](sql::Connection& c) {
            c.exec(refuse ? QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON notes BEGIN "
                                           "SELECT RAISE(ABORT, 'full'); END")
                          : QStringLiteral("DROP TRIGGER refuse"));
        }));
    };
    // The order matters: the controller loads first, then updates are refused, then it closes. The
    // trigger is dropped only after the kept text has reached the store, so the closing save
    // cannot slip through.
    const auto closeUnsaved = [&](const db::Note& note, const QString& text) {
        auto controller = controllerFor(note);
        refuseNoteChanges(true);
        controller->setEditorText(text);
        controller.reset();
        EXPECT_TRUE(waitUntil([&] { return storedKept().contains(text); }));
        refuseNoteChanges(false);
    };
    const db::Note note = makeNote("n", "first");
    closeUnsaved(note, QStringLiteral("precious"));

    // The program ends: only the store is left of this run.
    delete &UnsavedNoteTexts::of(appServices());
    auto controller = controllerFor(note);
    EXPECT_EQ(controller->editorText(), u"precious");
    EXPECT_FALSE(storedKept().contains(u"precious")) << "handed over once";
    controller.reset();
    settle();
    EXPECT_EQ(storedNote(note.id).body, u"precious");

    // Another account signs in after this one ended.
    closeUnsaved(note, QStringLiteral("secret"));
    appServices().loggedInProvider.set(true);
    appServices().loggedInProvider.set(false);
    await(sync::clearForAccount(appServices().databaseProvider.read(), QStringLiteral("bo"), false));
    // The same note id is asked for, yet nothing comes back: clearing for the other account must
    // take the kept text with it, both in the store and in memory.
    EXPECT_EQ(await(UnsavedNoteTexts::of(appServices()).take(note.id)), std::nullopt);
}

TEST_F(NoteScreenControllerTest, CheckboxesAndChecklistsAreWrittenByTheNextAutosave)
{
    const db::Note note = makeNote("n", "");
    auto controller = controllerFor(note);
    // The result is the end of the new text: 16 characters for the first line, 1 for the line
    // break and 17 for the second line make 34.
    EXPECT_EQ(controller->addChecklist(), 34);
    EXPECT_FALSE(controller->isPreview());
    EXPECT_EQ(controller->editorText(), u"- [ ] First item\n- [ ] Second item");
    // The box index counts from the given offset. The second line starts at 17, so box 0 from
    // there is the second item.
    controller->toggleCheckbox(0, 17);
    EXPECT_EQ(controller->editorText(), u"- [ ] First item\n- [x] Second item");
    controller->setEditorText(QStringLiteral("text"));
    controller->addChecklist();
    // In a note that already has text, the checklist is one empty box on a new line, without the
    // sample items.
    EXPECT_EQ(controller->editorText(), u"text\n- [ ] ");
    settle();
    // Only started writes are awaited and the clock stands still, so the store still has the empty
    // body.
    EXPECT_EQ(storedNote(note.id).body, u"");
    advance(600ms);
    settle();
    EXPECT_EQ(storedNote(note.id).body, u"text\n- [ ] ");
}

TEST_F(NoteScreenControllerTest, ConvertingSetsAndKeepsTheMeetingTime)
{
    // Read back from the store, so that createdAt is compared in the form the store returns.
    const db::Note note = storedNote(makeNote("n", "x").id);
    auto controller = controllerFor(note);
    await(controller->convertTo(QStringLiteral("meeting")));
    const db::Note meeting = storedNote(note.id);
    EXPECT_EQ(meeting.kind, u"meeting");
    EXPECT_EQ(meeting.meetingAt, note.createdAt);
    await(controller->convertTo(QStringLiteral("note")));
    EXPECT_EQ(storedNote(note.id).kind, u"note");
    // Turning the meeting back into a note leaves meetingAt in place, so the time is not lost.
    EXPECT_EQ(storedNote(note.id).meetingAt, note.createdAt);
}

TEST_F(NoteScreenControllerTest, ReminderSchedulesAndClears)
{
    const db::Note note = makeNote("Call", "x");
    auto controller = controllerFor(note);
    const QDateTime ahead(QDate::currentDate().addDays(1), QTime(9, 30));
    await(controller->setReminder(ahead));
    EXPECT_EQ(storedNote(note.id).reminderAt, ahead);
    EXPECT_EQ(shell.notifications.scheduled.size(), 1u);

    await(controller->setReminder(std::nullopt));
    EXPECT_FALSE(storedNote(note.id).reminderAt);
    EXPECT_TRUE(shell.notifications.scheduled.empty());
    EXPECT_FALSE(shell.notifications.cancelled.empty());

    // Earlier today: kept on the note, but nothing rings.
    QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
    // Drops seconds and milliseconds, so 10:15:42 becomes 10:15:00 and the comparison below is
    // between whole minutes.
    past.setTime(QTime(past.time().hour(), past.time().minute()));
    await(controller->setReminder(past));
    EXPECT_EQ(storedNote(note.id).reminderAt, past);
    EXPECT_TRUE(shell.notifications.scheduled.empty());
}

TEST_F(NoteScreenControllerTest, ADeletedNoteIsNeverWrittenAgain)
{
    const db::Note note = makeNote("n", "x");
    auto controller = controllerFor(note);
    controller->setEditorText(QStringLiteral("typed"));
    await(controller->deleteNote());
    // The typed text was pending when the note was deleted. Both the autosave, due now, and the
    // closing save after it must leave the note alone.
    advance(600ms);
    controller.reset();
    settle();
    const db::Note stored = storedNote(note.id);
    // The row stays in the store, marked by deletedAt. Its body is still "x", so deleting discards
    // the pending text instead of saving it first.
    EXPECT_TRUE(stored.deletedAt);
    EXPECT_EQ(stored.body, u"x");
}

} // namespace
} // namespace tavrik::ui
