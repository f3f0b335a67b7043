/*
 * Checks the window's keyboard shortcuts in two steps. A table first tests the plain function that
 * maps a route pattern, a key and its modifiers to an effect. The other tests then start the
 * application as main does, send keys to whatever has the focus and look at the router's path and
 * stack, the focus and the open dialogs. Pages fill in asynchronously, so a test waits for the
 * widget it needs before it presses a key, and often waits again for the effect.
 */
#include "main_start_fixture.h"

#include "core/routing/router.h"
#include "features/app_menu/help_dialog.h"
#include "features/home/lists_screen.h"
#include "features/lists/list_screen.h"
#include "features/notes/note_editor.h"
#include "features/notes/note_screen.h"
#include "features/shared/master_detail.h"
#include "features/shared/prompt_text.h"
#include "features/shell/app_shell.h"
#include "features/shell/page_keys.h"
#include "features/shell/shell_tabs.h"
#include "features/tasks/inline_add_task.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

namespace tavrik::ui {
namespace {

TEST(PageKeyTest, KeysByRoute)
{
    // An empty effect means that the page level does not claim the key on that route.
    struct Case {
        const char* pattern;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<PageKey> effect;
    };
    // Modifiers have to match exactly, apart from the keypad flag: Escape goes back, Shift+Escape
    // does nothing. The route matters as well: Ctrl+F searches from a note or a meeting but has no
    // page effect on a list, and Ctrl+N is for lists alone.
    const std::vector<Case> cases{
        {"/settings", Qt::Key_Escape, Qt::NoModifier, PageKey::back},
        {"/list/:id", Qt::Key_Left, Qt::AltModifier, PageKey::back},
        {"/list/:id", Qt::Key_Left, Qt::NoModifier, std::nullopt},
        {"/list/:id", Qt::Key_Escape, Qt::ShiftModifier, std::nullopt},
        {"/note/:id", Qt::Key_F, Qt::ControlModifier, PageKey::search},
        {"/meeting/:id", Qt::Key_F, Qt::ControlModifier, PageKey::search},
        {"/list/:id", Qt::Key_F, Qt::ControlModifier, std::nullopt},
        {"/list/:id", Qt::Key_N, Qt::ControlModifier, PageKey::focusAddRow},
        {"/list/:id", Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt},
        {"/note/:id", Qt::Key_N, Qt::ControlModifier, std::nullopt},
        {"/list/:id", Qt::Key_F5, Qt::NoModifier, PageKey::refresh},
        {"/list/:id", Qt::Key_F5, Qt::ControlModifier, std::nullopt},
        {"/list/:id", Qt::Key_Comma, Qt::ControlModifier, PageKey::settings},
        {"/review", Qt::Key_Comma, Qt::ControlModifier, PageKey::settings},
        {"/settings", Qt::Key_Comma, Qt::ControlModifier, std::nullopt},
        // The keypad's flag comes with some keyboards' keys and changes nothing.
        {"/settings", Qt::Key_Escape, Qt::KeypadModifier, PageKey::back},
        {"/settings", Qt::Key_F1, Qt::NoModifier, PageKey::help},
        {"/list/:id", Qt::Key_F1, Qt::NoModifier, PageKey::help},
        {"/list/:id", Qt::Key_F1, Qt::ShiftModifier, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pageKeyFor(QString::fromLatin1(c.pattern), c.key, c.modifiers), c.effect)
            << c.pattern << " " << c.key;
}

// The main window as main starts it, signed in, shown and active.
class PageKeysTest : public MainStartFixture {
protected:
    // The sign-in and the stored answer have to be in place before startAsMain(), because the
    // start reads them. The window is made active after that, since a widget in an inactive window
    // does not get the keyboard focus and the focus checks would fail.
    void SetUp() override
    {
        storeSignIn();
        // An earlier run asked the first-run questions: the offer of sample tasks would otherwise come
        // whenever the start's first sync ends, and a loaded run saw it take the keys from a test.
        test::await(
            appServices->databaseProvider.read().setValue(QStringLiteral("onboarded"), QStringLiteral("1")));
        startAsMain();
        QApplication::setActiveWindow(root.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
        // Gives a dialog that the start has queued the chance to appear, so that closeOnboarding()
        // finds it.
        test::drainEvents();
        closeOnboarding();
    }

    // A fresh account is asked for its look first; that is not what these tests look at.
    void closeOnboarding()
    {
        // Goes through the top-level widgets because a dialog is a window of its own. Rejected
        // ends it like a cancel, and dialogs that are not visible are passed over.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                dialog->done(QDialog::Rejected);
        }
        // Lets the code that was waiting for the dialog run on before the test begins.
        test::drainEvents();
    }

    Router& router() { return appServices->routerProvider.read(); }

    // A key as the window gets it: through the shortcuts, then to the focused widget or the window.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The target is looked up anew for every key, since the key before may have moved the
        // focus. With no focus anywhere the key goes to the main window.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : root.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        // Page changes and focus moves may be queued, so they are run before the caller checks
        // anything. Work that waits for the server or the database can still take longer, hence
        // the waitUntil calls in the tests.
        test::drainEvents();
    }

    repo::Repository& repository() { return appServices->repositoryProvider.read(); }

    // Gives the prompt that is on the screen, or null, so it also serves as the condition of a
    // wait. Visibility is tested because a closed prompt can still be a child of the window.
    PromptTextDialog* shownPrompt() const
    {
        for (auto* prompt : root->findChildren<PromptTextDialog*>())
            if (prompt->isVisible())
                return prompt;
        return nullptr;
    }
};

TEST_F(PageKeysTest, EscapeAndAltLeftLeaveAPushedPageAndNeverTheFrame)
{
    router().push(QStringLiteral("/settings"));
    // Puts the focus inside the pushed page, so the key starts out there.
    router().currentPage()->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(router().currentPath(), u"/");

    // The stack is now the frame, the archive and the settings. The first Alt+Left leaves two
    // entries and the second leaves the frame, so the Escape after them has nothing to close.
    router().push(QStringLiteral("/archive"));
    router().push(QStringLiteral("/settings"));
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(router().currentPath(), u"/archive");
    press(Qt::Key_Left, Qt::AltModifier);
    press(Qt::Key_Escape);
    EXPECT_EQ(router().stack().size(), 1) << "the frame stays";
}

TEST_F(PageKeysTest, EscapeInADialogClosesOnlyTheDialog)
{
    router().push(QStringLiteral("/settings"));
    // The future is kept and not awaited, since it ends when the prompt is closed further down.
    auto answer = promptText(router().currentPage(), appServices->localizationProvider.read().l10n(),
                             QStringLiteral("Name…"), QStringLiteral("Rename"));
    test::drainEvents();
    PromptTextDialog* prompt = shownPrompt();
    ASSERT_TRUE(prompt);
    // The key goes to the focused widget, so the test would say nothing about the dialog if the
    // field did not have the focus.
    ASSERT_TRUE(prompt->field()->hasFocus());
    press(Qt::Key_Escape);
    // Closing the prompt must also finish its answer. The path check after it shows that the same
    // Escape did not go on to the page below.
    EXPECT_TRUE(test::waitUntil([&] { return answer.isFinished(); }));
    EXPECT_EQ(router().currentPath(), u"/settings");
}

TEST_F(PageKeysTest, EscapeInTheNoteEditorShowsTheTextAndKeepsThePage)
{
    const db::Note note = test::await(repository().createNote(QStringLiteral("Groceries")));
    router().push(QStringLiteral("/note/") + note.id);
    test::drainEvents();
    auto* screen = qobject_cast<NoteScreen*>(router().currentPage());
    ASSERT_TRUE(screen);
    // The typing has to wait until the note is loaded and shown in the editor.
    ASSERT_TRUE(test::waitUntil([&] { return screen->showsNote(); }));
    screen->editor()->setFocus();
    // Typed straight into the editor, so there is unsaved text in it when Escape comes.
    QTest::keyClicks(screen->editor(), QStringLiteral("milk"));
    press(Qt::Key_Escape);
    EXPECT_EQ(router().currentPath(), QStringLiteral("/note/") + note.id) << "the editor used the key first";

    // With the editor left, the page's own keys apply again.
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(router().currentPath(), u"/search");
}

TEST_F(PageKeysTest, CtrlNOnAListPageGoesToItsAddRow)
{
    const db::TaskList list = test::await(repository().createList(QStringLiteral("Errands")));
    router().push(QStringLiteral("/list/") + list.id);
    test::drainEvents();
    auto* screen = qobject_cast<ListScreen*>(router().currentPage());
    ASSERT_TRUE(screen);
    // addRow() may still be null while the list loads, so both its existence and its visibility
    // are part of the wait.
    ASSERT_TRUE(test::waitUntil([&] { return screen->addRow() && screen->addRow()->isVisible(); }));
    // The list's first rows can come after the key and swap the add rows: the focus follows the typing.
    const auto addRowFocused = [&] { return screen->addRow()->field()->hasFocus(); };
    // Starts with the focus on another widget of the page, so the add row can have it afterwards
    // through the key alone.
    screen->menuButton()->setFocus();
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(test::waitUntil(addRowFocused));

    // Now the focus is on the window itself and outside the page, and the key still has to find
    // the page's add row.
    root->setFocus();
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(test::waitUntil(addRowFocused)) << "also when nothing in the page had the focus";
}

TEST_F(PageKeysTest, F5OnAPushedListPageSyncsAtOnceAndCtrlCommaOpensTheSettings)
{
    const db::TaskList list = test::await(repository().createList(QStringLiteral("Errands")));
    router().push(QStringLiteral("/list/") + list.id);
    test::drainEvents();
    auto* screen = qobject_cast<ListScreen*>(router().currentPage());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(test::waitUntil([&] { return screen->showsList(); }));
    // The sync of the start has to be over first, or its requests would be counted as the answer
    // to F5.
    ASSERT_TRUE(test::waitUntil([&] { return !appServices->syncServiceProvider.read().isRunning(); }));
    // The count before the key. One request more is enough, since a sync may send several.
    const int pulls = server.requestCount("/sync/");
    screen->menuButton()->setFocus();
    press(Qt::Key_F5);
    // At once, without the debounce's virtual time passing.
    EXPECT_TRUE(test::waitUntil([&] { return server.requestCount("/sync/") > pulls; }));

    press(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(router().currentPath(), u"/settings");
    press(Qt::Key_Comma, Qt::ControlModifier);
    // Frame, list and settings make three entries. A second settings page would make four.
    EXPECT_EQ(router().stack().size(), 3) << "the settings are not opened over themselves";
}

TEST_F(PageKeysTest, CtrlNOnAListInTheDetailPaneGoesToItsAddRow)
{
    const db::TaskList list = test::await(repository().createList(QStringLiteral("Errands")));
    // The window is made wide so that the list opens in the pane beside the lists. That is why the
    // screen is then looked for inside the shell and not taken from the router's current page.
    root->resize(1280, 800);
    auto* shell = qobject_cast<AppShell*>(router().currentPage());
    ASSERT_TRUE(shell);
    shell->select(tabs::lists);
    test::drainEvents();
    openDetail(shell->findChild<ListsScreen*>(), QStringLiteral("list"), list.id);
    ListScreen* screen = nullptr;
    // The screen is created some time after openDetail(), so the condition looks for it again at
    // each try and leaves the last one found in the outer variable.
    ASSERT_TRUE(test::waitUntil([&] {
        screen = shell->findChild<ListScreen*>();
        return screen && screen->addRow() && screen->addRow()->isVisible();
    }));
    screen->menuButton()->setFocus();
    press(Qt::Key_N, Qt::ControlModifier);
    // As on a page of its own, the list's first rows can come after the key.
    EXPECT_TRUE(test::waitUntil([&] { return screen->addRow()->field()->hasFocus(); }));
}

TEST_F(PageKeysTest, CtrlFWhileWritingANoteInTheDetailPaneSearches)
{
    const db::Note note = test::await(repository().createNote(QStringLiteral("Groceries")));
    root->resize(1280, 800);
    auto* shell = qobject_cast<AppShell*>(router().currentPage());
    ASSERT_TRUE(shell);
    shell->select(tabs::lists);
    test::drainEvents();
    // The note sits in the pane while the router stays on the frame, so this covers Ctrl+F without
    // a note route.
    openDetail(shell->findChild<ListsScreen*>(), QStringLiteral("note"), note.id);
    NoteScreen* screen = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        screen = shell->findChild<NoteScreen*>();
        return screen && screen->editor()->isVisible();
    }));
    // The key is pressed from within the text, where an editor could have kept it for itself.
    screen->editor()->setFocus();
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(router().currentPath(), u"/search");
}

TEST_F(PageKeysTest, ANewListFromCtrlLIsReadyForItsFirstTask)
{
    root->setFocus();
    press(Qt::Key_L, Qt::ControlModifier);
    PromptTextDialog* prompt = nullptr;
    // The condition also assigns, so the prompt that ended the wait is the one used below.
    ASSERT_TRUE(test::waitUntil([&] { return (prompt = shownPrompt()) != nullptr; }));
    prompt->field()->setText(QStringLiteral("Errands"));
    QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
    // The prompt has to be gone before the focus can settle in the new page.
    ASSERT_TRUE(test::waitUntil([&] { return !shownPrompt(); }));
    // The current page is read again at each try, because the new list's page comes after the list
    // has been created.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* screen = qobject_cast<ListScreen*>(router().currentPage());
        return screen && screen->addRow() && screen->addRow()->field()->hasFocus();
    }));
}

TEST_F(PageKeysTest, F1ShowsTheHelpOnAPushedPageAlsoFromAField)
{
    const db::TaskList list = test::await(repository().createList(QStringLiteral("Errands")));
    router().push(QStringLiteral("/list/") + list.id);
    auto* screen = qobject_cast<ListScreen*>(router().currentPage());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(test::waitUntil([&] { return screen->addRow() && screen->addRow()->isVisible(); }));
    // A text field has the focus here, so F1 has to work from there too.
    screen->addRow()->field()->setFocus();
    press(Qt::Key_F1);
    HelpDialog* help = nullptr;
    // The help dialog is a window of its own, so it is searched for among the top-level widgets
    // and not under the page.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<HelpDialog*>(top); found && found->isVisible())
            help = found;
    ASSERT_TRUE(help);
    // Closed here so that it does not stay open into the next test. The path afterwards shows that
    // the help did not replace the page.
    help->reject();
    EXPECT_EQ(router().currentPath(), QStringLiteral("/list/") + list.id);
}

TEST_F(PageKeysTest, EscapeInTheAddRowOfAListInTheDetailPaneLeavesTheRowWithItsText)
{
    const db::TaskList list = test::await(repository().createList(QStringLiteral("Errands")));
    root->resize(1280, 800);
    auto* shell = qobject_cast<AppShell*>(router().currentPage());
    ASSERT_TRUE(shell);
    shell->select(tabs::lists);
    test::drainEvents();
    openDetail(shell->findChild<ListsScreen*>(), QStringLiteral("list"), list.id);
    ListScreen* screen = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        screen = shell->findChild<ListScreen*>();
        return screen && screen->addRow() && screen->addRow()->isVisible();
    }));
    // The same field is checked again after Escape and after Ctrl+N, so a pane that rebuilt its
    // list in between would make this test fail.
    QLineEdit* field = screen->addRow()->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Call"));
    // Escape takes the focus from the field but must neither clear the text nor close the list in
    // the pane.
    press(Qt::Key_Escape);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(field->text(), u"Call");
    EXPECT_EQ(shell->findChild<ListScreen*>(), screen) << "the pane keeps the list";
    EXPECT_EQ(router().currentPath(), u"/");
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(test::waitUntil([&] { return field->hasFocus(); })) << "the window's keys work again";
}

} // namespace
} // namespace tavrik::ui
