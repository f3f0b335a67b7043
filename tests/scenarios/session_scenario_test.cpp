/*
 * Plays through the end of a session with the whole application and a test server, and checks what
 * becomes of work that was not sent yet. A test first brings Ana to a state with unsent data, then
 * ends her sign-in by refusal or sign-out, and then signs in as her or as Bo and compares the
 * local store, the login page and the server's rows. The helpers hand on their results in shared
 * fields such as task, note and editor, so a helper that fills a field must run before the field
 * is read. Their ASSERTs leave just the helper itself, which is why callers wrap them in
 * ASSERT_NO_FATAL_FAILURE.
 */
#include "scenario_fixture.h"

#include "data/sync/kept_changes.h"
#include "features/lifecycle/sign_out.h"
#include "features/notes/note_editor.h"
#include "features/notes/note_screen.h"
#include "features/task_editor/edit_task_dialog.h"
#include "features/task_editor/task_editor.h"
#include "features/task_editor/task_editor_controller.h"
#include "features/task_screen/task_side_panel.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>

namespace tavrik::ui {
namespace {

class SessionScenarioTest : public ScenarioFixture {
protected:
    // Signed in as Ana with a list and a task written but not yet sent, and the task's editor open.
    void writeWithTheEditorOpen()
    {
        startAsMain();
        ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
        ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
        // Both writes are awaited, because the task needs the id of the stored list. No sync is
        // awaited after them: the list and the task are the two unsent changes that the tests
        // count.
        list = test::await(
            appServices->write([](repo::Repository& r) { return r.createList(QStringLiteral("Errands")); }));
        task = test::await(appServices->write(
            [id = list.id](repo::Repository& r) { return r.createTask(id, QStringLiteral("Buy milk")); }));
        showEditTaskDialog(root.get(), *appServices, task.id, makeTaskSidePanel);
        // The assignment inside the condition keeps the dialog for the test; the second wait lets
        // its controller finish loading the task before the session is touched.
        ASSERT_TRUE(test::waitUntil([&] { return (editor = shownWidget<EditTaskDialog>()) != nullptr; }));
        ASSERT_TRUE(test::waitUntil([&] { return !editor->editor()->controller().isLoading(); }));
    }

    // The server refuses the sign-in during a sync, as when the account's sessions were revoked.
    void loseTheSession()
    {
        // Both faults are needed. The expired token gets the next request answered with 401, and
        // the refused refresh keeps the client from quietly renewing the sign-in, so the sync ends
        // on the login page.
        server.expireAccessTokens();
        server.refuseRefresh(401);
        test::await(appServices->syncServiceProvider.read().sync());
        ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/login"; }));
        // The refusal is lifted so that the sign-in that follows in the test meets a server that
        // answers normally again.
        server.clearFaults();
    }

    // Null while another page is current, so callers either wait for the login route first or
    // check the result.
    LoginScreen* loginScreen() { return qobject_cast<LoginScreen*>(router().currentPage()); }

    // Needs the login page to be current, since the page is used without a check. A missing or
    // hidden notice and one with another count all give false, which lets tests poll it until the
    // count has been worked out.
    bool showsUnsent(int count)
    {
        auto* notice = loginScreen()->findChild<QLabel*>(QStringLiteral("unsentChangesNotice"));
        return notice && notice->isVisible() && notice->text() == en.loginUnsentChanges(count);
    }

    // The e-mail and the mailed code, typed as a user would; what follows is up to the test.
    void enterWithTheCode(const QString& email)
    {
        ASSERT_TRUE(test::waitUntil([&] { return loginScreen() && loginScreen()->isVisible(); }));
        LoginScreen* screen = loginScreen();
        // The e-mail field is found by exclusion: an editable line edit inside the login page that
        // is not the code field.
        QLineEdit* field = shownWidget<QLineEdit>([&](QLineEdit* f) {
            return screen->isAncestorOf(f) && !f->isReadOnly() && !qobject_cast<CodeField*>(f);
        });
        ASSERT_NE(field, nullptr);
        // Key clicks add to the text already there, so an address left from an earlier sign-in
        // would run together with the new one.
        field->clear();
        QTest::keyClicks(field, email);
        ASSERT_TRUE(click(shownButton(en.loginSendLink())));
        CodeField* code = nullptr;
        // The code is read from the server after the code field has appeared, so that it belongs
        // to the mail just asked for. This matters where a test requests a code more than once.
        ASSERT_TRUE(test::waitUntil([&] { return (code = shownWidget<CodeField>()) != nullptr; }));
        QTest::keyClicks(code, QString::fromStdString(server.lastEmailCode()));
        QTest::keyClick(code, Qt::Key_Return);
    }

    // Found by object name, not by text, so that the wording can be compared separately. Null
    // while no such question is shown.
    QMessageBox* discardQuestion()
    {
        return shownWidget<QMessageBox>(
            [](QMessageBox* box) { return box->objectName() == u"discardUnsentQuestion"; });
    }

    // Bo signs in over Ana's unsent changes and is asked about them.
    void signInAsBoOverUnsent(int unsent)
    {
        ASSERT_NO_FATAL_FAILURE(enterWithTheCode(QStringLiteral("bo@example.org")));
        ASSERT_TRUE(test::waitUntil([&] { return discardQuestion() != nullptr; }));
        EXPECT_EQ(discardQuestion()->text(), en.loginDiscardUnsentQuestion(unsent));
    }

    // Counts from the database instead of the login page's notice, so a test can compare what is
    // stored with what is shown.
    sync::KeptChanges kept() { return test::await(sync::keptChanges(appServices->databaseProvider.read())); }

    // Gives null when the note does not appear in time, as the wait's own result is dropped;
    // callers check the pointer. The note field must be filled before.
    NoteScreen* openNote()
    {
        router().push(QStringLiteral("/note/") + note.id);
        NoteScreen* screen = nullptr;
        test::waitUntil([&] {
            screen = shownWidget<NoteScreen>([&](NoteScreen* s) { return s->showsNote(); });
            return screen != nullptr;
        });
        return screen;
    }

    // A trigger makes the database itself abort an UPDATE on notes, so the failure comes from the
    // real write path; inserts still pass. Calls must alternate between true and false, as SQLite
    // reports an error for creating a trigger that exists or dropping one that does not.
    void refuseNoteChanges(bool refuse)
    {
        test::await(appServices->databaseProvider.read().run([refuse](sql::Connection& c) {
            c.exec(refuse ? QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON notes BEGIN "
                                           "SELECT RAISE(ABORT, 'full'); END")
                          : QStringLiteral("DROP TRIGGER refuse"));
        }));
    }

    // Signed in as Ana with a synced note open for editing.
    void editASyncedNote()
    {
        startAsMain();
        ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
        ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
        note = test::await(
            appServices->write([](repo::Repository& r) { return r.createNote(QStringLiteral("Plans")); }));
        // The new note is sent before it is edited. Whatever is typed later is then the one unsent
        // change, and the tests can expect a count of exactly 1.
        test::await(appServices->syncServiceProvider.read().sync());
        ASSERT_TRUE(server.row("note", note.id.toStdString()));
        noteScreen = openNote();
        ASSERT_NE(noteScreen, nullptr);
        ASSERT_TRUE(click(noteScreen->editButton()));
        ASSERT_TRUE(waitWhileTimePasses([&] { return noteScreen->isEditing(); }));
    }

    // The same, the note's page closed while the store refused what was typed.
    void closeANoteUnsaved()
    {
        ASSERT_NO_FATAL_FAILURE(editASyncedNote());
        // The refusal starts before the typing, so that no autosave can get the text into the
        // note's row first.
        refuseNoteChanges(true);
        QTest::keyClicks(noteScreen->editor(), QStringLiteral("precious"));
        router().pop();
        // Runs the pending deleteLater calls now, so that a page waiting for its deletion is gone
        // before the store is read. The noteScreen pointer is not cleared by this and must not be
        // used afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(test::waitUntil(
            [&] { return stored(sync::unsavedNoteTextsKey).value_or(QString()).contains(u"precious"); }));
        // From here on the store takes note updates again, which a later sign-in needs to put the
        // kept text back.
        refuseNoteChanges(false);
    }

    // The same, with text typed that the page's autosave has not written yet.
    void typeIntoANoteBeforeItsAutosave()
    {
        ASSERT_NO_FATAL_FAILURE(editASyncedNote());
        // Returns right after the last key without any wait. A pause here could let the autosave
        // run and would take away the case the tests are after.
        QTest::keyClicks(noteScreen->editor(), QStringLiteral("secret"));
    }

    const AppLocalizationsEn en;
    db::TaskList list;
    db::Task task;
    db::Note note;
    NoteScreen* noteScreen = nullptr;
    // A QPointer turns null when the application destroys the dialog, so a test can ask whether it
    // is gone without touching freed memory.
    QPointer<EditTaskDialog> editor;
};

TEST_F(SessionScenarioTest, ALostSessionKeepsTheUnsentChangesForTheSameAccount)
{
    ASSERT_NO_FATAL_FAILURE(writeWithTheEditorOpen());
    ASSERT_NO_FATAL_FAILURE(loseTheSession());

    ASSERT_TRUE(test::waitUntil([&] { return !editor || !editor->isVisible(); }))
        << "nothing of the account stays open over the sign-in page";
    // The wait handles events until the write has ended, whatever its outcome; waitForFinished
    // then throws the exception stored in the future.
    auto late = appServices->write([](repo::Repository& r) { return r.createList(QStringLiteral("Late")); });
    test::waitUntil([&] { return late.isFinished(); });
    EXPECT_THROW(late.waitForFinished(), std::exception) << "no change goes into a store that no one owns";
    EXPECT_EQ(kept().count, 2) << "the list and the task";
    ASSERT_TRUE(test::waitUntil([&] { return showsUnsent(2); }));
    EXPECT_FALSE(server.row("task", task.id.toStdString()));

    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_TRUE(waitWhileTimePasses([&] { return server.row("task", task.id.toStdString()).has_value(); }));
    EXPECT_EQ((*server.row("task", task.id.toStdString()))["title"], "Buy milk");
    // Polled, because the row can be on the server before the client has taken in the answer and
    // dropped its unsent changes.
    ASSERT_TRUE(test::waitUntil([&] { return kept().count == 0; }));
}

TEST_F(SessionScenarioTest, AnotherAccountIsAskedBeforeTheUnsentChangesGo)
{
    ASSERT_NO_FATAL_FAILURE(writeWithTheEditorOpen());
    ASSERT_NO_FATAL_FAILURE(loseTheSession());
    ASSERT_TRUE(test::waitUntil([&] { return showsUnsent(2); }));

    ASSERT_NO_FATAL_FAILURE(signInAsBoOverUnsent(2));
    ASSERT_TRUE(click(shownButton(en.cancel())));
    // Waits for the closed question and for the idle controller, since the sign-in may still be
    // winding down when the box has gone.
    ASSERT_TRUE(test::waitUntil([&] { return !discardQuestion() && !loginScreen()->controller().isBusy(); }));
    EXPECT_EQ(router().currentPath(), u"/login");
    EXPECT_FALSE(appServices->apiClientProvider.read().isSignedIn()) << "Bo's sign-in was called off";
    EXPECT_EQ(kept().count, 2);
    EXPECT_TRUE(showsUnsent(2));

    ASSERT_NO_FATAL_FAILURE(enterWithTheCode(QStringLiteral("bo@example.org")));
    ASSERT_TRUE(test::waitUntil([&] { return discardQuestion() != nullptr; }));
    ASSERT_TRUE(click(shownButton(en.loginDiscardUnsentConfirm())));
    ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/" && shownWidget<AppShell>(); }));
    // The sync must have finished first. Before that, a missing task on the server would prove
    // nothing.
    ASSERT_TRUE(test::waitUntil([&] { return syncState() == sync::SyncState::synced; }));
    EXPECT_EQ(kept().count, 0);
    EXPECT_FALSE(server.row("task", task.id.toStdString())) << "none of Ana's changes reach Bo's account";
}

TEST_F(SessionScenarioTest, AfterSignOutTheNextAccountSeesNothingOfThePreviousProfile)
{
    startAsMain();
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    AppShell* shell = shownWidget<AppShell>();
    shell->openDrawer();
    ASSERT_TRUE(test::waitUntil([&] { return shell->drawer()->shownProfile().email == u"ana@example.org"; }));
    ASSERT_TRUE(click(shownButton(en.menuSignOut())));
    ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/login"; }));

    ASSERT_NO_FATAL_FAILURE(enterWithTheCode(QStringLiteral("bo@example.org")));
    ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/"; }));
    // The frame and the first-run steps read the profile as they start: it must already be Bo's.
    const Json profile = test::await(appServices->profileProvider.future());
    EXPECT_EQ(profile.value("email", std::string()), "bo@example.org");
    // The frame is looked up again, as the pointer from before the sign-out belongs to Ana's
    // session.
    ASSERT_TRUE(test::waitUntil([&] { return (shell = shownWidget<AppShell>()) != nullptr; }));
    shell->openDrawer();
    // Checked at once, before the wait: Ana's address showing briefly would otherwise go unnoticed
    // once Bo's had replaced it.
    EXPECT_NE(shell->drawer()->shownProfile().email, u"ana@example.org");
    ASSERT_TRUE(test::waitUntil([&] { return shell->drawer()->shownProfile().email == u"bo@example.org"; }));
}

TEST_F(SessionScenarioTest, ANoteTextKeptUnsavedComesBackWhenTheSameAccountSignsInAgain)
{
    ASSERT_NO_FATAL_FAILURE(closeANoteUnsaved());
    ASSERT_NO_FATAL_FAILURE(loseTheSession());
    // The count is 1 for the kept text alone, because the note itself was synced before the
    // editing began.
    ASSERT_TRUE(test::waitUntil([&] { return showsUnsent(1); }));

    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_TRUE(test::waitUntil([&] { return syncState() == sync::SyncState::synced; }));
    NoteScreen* screen = openNote();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->controller().editorText(), u"precious");
    // Starts a sync on every pass, so the test does not depend on which sync carries the restored
    // text.
    ASSERT_TRUE(waitWhileTimePasses([&] {
        test::await(appServices->syncServiceProvider.read().sync());
        const auto row = server.row("note", note.id.toStdString());
        return row && (*row)["body"] == "precious";
    }));
}

TEST_F(SessionScenarioTest, AnotherAccountDiscardsTheKeptNoteTextsWithTheUnsentChanges)
{
    ASSERT_NO_FATAL_FAILURE(closeANoteUnsaved());
    ASSERT_NO_FATAL_FAILURE(loseTheSession());
    ASSERT_TRUE(test::waitUntil([&] { return showsUnsent(1); }));

    ASSERT_NO_FATAL_FAILURE(signInAsBoOverUnsent(1));
    ASSERT_TRUE(click(shownButton(en.loginDiscardUnsentConfirm())));
    ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/" && shownWidget<AppShell>(); }));
    EXPECT_EQ(stored(sync::unsavedNoteTextsKey), std::nullopt);
    EXPECT_EQ(kept().count, 0);
}

TEST_F(SessionScenarioTest, TextTypedJustBeforeSignOutIsCountedAmongTheChangesItDiscards)
{
    ASSERT_NO_FATAL_FAILURE(typeIntoANoteBeforeItsAutosave());

    // The app menu's sign-out: the caret stays in the note while its menu is open.
    signOutAsking(router().currentPage(), *appServices);
    QMessageBox* question = nullptr;
    // The wait also ends on the login page. A sign-out that did not ask is then reported by the
    // null question below and not by a timeout.
    ASSERT_TRUE(test::waitUntil([&] {
        question = shownWidget<QMessageBox>(
            [](QMessageBox* box) { return box->objectName() == u"signOutUnsentConfirm"; });
        return question || router().currentPath() == u"/login";
    }));
    ASSERT_NE(question, nullptr) << "the typed text is an unsent change like any other";
    EXPECT_EQ(question->text(), en.signOutUnsentQuestion(1));
    ASSERT_TRUE(click(shownButton(en.menuSignOut())));
    ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/login"; }));
    // Lets the closed note page be destroyed and its queued work run before the store is read, so
    // that a late write of the typed text would be caught.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::drainEvents();

    EXPECT_EQ(stored(sync::unsavedNoteTextsKey), std::nullopt) << "nothing of the account stays in the store";
    EXPECT_EQ(kept().count, 0);
}

TEST_F(SessionScenarioTest, TextTypedJustBeforeTheSessionIsLostIsKeptForTheSameAccount)
{
    // Nothing waits between the typing and the lost session, so the text has to be rescued from
    // the open editor.
    ASSERT_NO_FATAL_FAILURE(typeIntoANoteBeforeItsAutosave());
    ASSERT_NO_FATAL_FAILURE(loseTheSession());
    ASSERT_TRUE(test::waitUntil([&] { return showsUnsent(1); }));

    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_TRUE(waitWhileTimePasses([&] {
        test::await(appServices->syncServiceProvider.read().sync());
        const auto row = server.row("note", note.id.toStdString());
        return row && (*row)["body"] == "secret";
    }));
}

} // namespace
} // namespace tavrik::ui
