/*
 * Runs the whole application with sticky windows on the desktop through one long scenario: start,
 * mailed sign-in, opening three stickies, editing in them, quit, second start and sign-out. The
 * main window and the stickies work over separate containers, so an edit made in one shows in the
 * other only by way of the stored data. The fixture builds the sticky manager first, hands it to
 * the application through the desktop platform, and takes them down in the opposite order. Timed
 * saves happen when the test advances its timers, and results that arrive later are polled for.
 */
#include "../windows/sticky_overrides.h"
#include "scenario_fixture.h"

#include "data/sync/kept_changes.h"
#include "features/lists/list_screen.h"
#include "features/notes/note_screen.h"
#include "features/notes/note_screen_controller.h"
#include "features/tasks/task_list_view.h"
#include "windows/desktop_integration.h"
#include "windows/list_sticky.h"
#include "windows/note_sticky.h"
#include "windows/sticky_window.h"
#include "windows/sticky_window_manager.h"
#include "windows/sticky_bar.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace tavrik::ui {
namespace {

using namespace std::chrono_literals;
using windows::StickyWindow;

// Adds a sticky window manager and a counted quit to the inherited scenario. A test calls
// startWithStickies before it touches root or stickies, since both are created there.
class StickyScenarioTest : public ScenarioFixture {
protected:
    ~StickyScenarioTest() override
    {
        // The application's windows go before the containers under them.
        root.reset();
        // The explicit resets matter: root is inherited, so left to the language it would be
        // destroyed after stickies, a member of this class, while desktop still held a plain
        // pointer to the manager.
        stickies.reset();
    }

    // As main starts it, with sticky windows over containers of their own.
    void startWithStickies()
    {
        // Both callbacks look things up when called. The first reads through appServices at that
        // moment, so it uses whichever container is current; the second builds a new container on
        // each call.
        stickies = std::make_unique<windows::StickyWindowManager>(
            [this]() -> db::AppDatabase& { return appServices->databaseProvider.read(); },
            [this] { return std::make_unique<Providers>(test::stickyOverrides(*this)); });
        // Filled anew on every start, because stickies.get() from an earlier start points to a
        // destroyed manager.
        desktop = windows::DesktopPlatform{
            .tray = &tray,
            .hotkeys = &hotkeys,
            .launchAtStartup = &launchAtStartup,
            .stickies = stickies.get(),
            .installMessageHandler =
                [this](auto handler) { return appServices->setWindowMessageHandler(std::move(handler)); },
            // As the application's quit does before its loop ends: every window is closed.
            .quitApplication =
                [this] {
                    ++quits;
                    QApplication::closeAllWindows();
                },
        };
        test::await(startMainWindow(startStepsOf(*appServices,
                                                 [this](bool autostart) {
                                                     // root is null until this step runs, so the start is
                                                     // awaited before a test goes on to use the window.
                                                     root = std::make_unique<TavrikApp>(
                                                         *appServices, autostart, brightness, &desktop);
                                                     root->show();
                                                 }),
                                    {QStringLiteral("tavrik")}));
    }

    // Quit from the tray, then the process ends: its windows go without being closed, and the next
    // start reads the same store and the stored sign-in.
    void quitAndStartAgain()
    {
        tray.click(QStringLiteral("quit"));
        // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        // The count is never set back, which allows one such restart per test.
        ASSERT_EQ(quits, 1);
        root.reset();
        stickies.reset();
        appServices.reset();
        ProviderOverrides overrides = test::stickyOverrides(*this);
        // The same overrides serve the stickies' containers; with this flag off they build the
        // application's own.
        overrides.stickyWindow = false;
        appServices = std::make_unique<Providers>(overrides);
        // Assigned in place, so the tray keeps its address while the listener from the first run
        // is dropped.
        tray = test::FakeTray();
        startWithStickies();
    }

    // Keys are "main", "list:" plus a list id, or "note:" plus a note id. Each poll looks the
    // window up again, as it may be created some time after the click that asks for it.
    StickyWindow* sticky(const QString& key)
    {
        StickyWindow* window = nullptr;
        test::waitUntil(
            [&] { return (window = stickies->find(key)) && window->isOpened() && window->isVisible(); });
        return window;
    }

    // Lets the syncs run until nothing waits to be sent.
    bool allSent()
    {
        // Both conditions must hold in the same poll: no change kept for sending, and a sync state
        // that has settled.
        return waitWhileTimePasses([&] {
            return test::await(sync::keptChanges(appServices->databaseProvider.read())).count == 0 &&
                   syncState() == sync::SyncState::synced;
        });
    }

    std::unique_ptr<windows::StickyWindowManager> stickies;
    int quits = 0;
};

TEST_F(StickyScenarioTest, StickyNotesFollowTheMainWindowReopenWhereTheyWereAndCloseAtSignOut)
{
    const AppLocalizationsEn en;
    startWithStickies();
    root->resize(1280, 900);
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    // The tray answers once the desktop integration has started.
    ASSERT_TRUE(test::waitUntil([&] { return bool(tray.listener.onItemClicked); }));
    // Written straight to the store, as only the ids are needed for the routes and sticky keys
    // below.
    const db::TaskList errands = test::await(appServices->write(
        [](repo::Repository& repository) { return repository.createList(QStringLiteral("Errands")); }));
    repo::NewNote noteOptions;
    noteOptions.body = QStringLiteral("Pack the charger");
    const db::Note trip = test::await(appServices->write([&](repo::Repository& repository) {
        return repository.createNote(QStringLiteral("Trip"), noteOptions);
    }));

    // Today from the tray, the list and the note from their pages.
    tray.click(QStringLiteral("main"));
    StickyWindow* today = sticky(QStringLiteral("main"));
    ASSERT_NE(today, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return today->bar().titleLabel()->text() == en.stickyToday(); }));
    router().push(QStringLiteral("/list/") + errands.id);
    ListScreen* listScreen = nullptr;
    ASSERT_TRUE(
        test::waitUntil([&] { return (listScreen = shownWidget<ListScreen>()) && listScreen->showsList(); }));
    ASSERT_TRUE(click(listScreen->stickyButton()));
    StickyWindow* list = sticky(QStringLiteral("list:") + errands.id);
    ASSERT_NE(list, nullptr);

    // A task added in the list's sticky shows on the list page of the main window.
    auto* listSticky = qobject_cast<windows::ListSticky*>(list->content());
    ASSERT_TRUE(test::waitUntil([&] { return listSticky->input()->isVisible(); }));
    QTest::keyClicks(listSticky->input(), QStringLiteral("Buy stamps"));
    QTest::keyClick(listSticky->input(), Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] {
        // Read from the main window's own controller, so the task must have gone through the store
        // to get here.
        const auto& tasks = listScreen->taskList()->controller().tasks();
        return tasks.size() == 1 && tasks.front().title == u"Buy stamps";
    }));

    router().push(QStringLiteral("/note/") + trip.id);
    NoteScreen* noteScreen = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (noteScreen = shownWidget<NoteScreen>([](NoteScreen* s) { return s->showsNote(); })) !=
               nullptr;
    }));
    ASSERT_TRUE(click(noteScreen->stickyButton()));
    StickyWindow* note = sticky(QStringLiteral("note:") + trip.id);
    ASSERT_NE(note, nullptr);

    // Typing in the note's sticky reaches the note page once the pause has passed.
    auto* noteSticky = qobject_cast<windows::NoteSticky*>(note->content());
    // The stored body has to be in the editor before typing starts, or the text would not be added
    // to it.
    ASSERT_TRUE(test::waitUntil([&] { return noteSticky->editor()->toPlainText() == noteOptions.body; }));
    // Without this the cursor could stand at the start, giving " and the passportPack the
    // charger".
    noteSticky->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(noteSticky->editor(), QStringLiteral(" and the passport"));
    timers.advance(windows::NoteStickyController::saveDelay);
    EXPECT_TRUE(test::waitUntil(
        [&] { return noteScreen->controller().editorText() == u"Pack the charger and the passport"; }));

    // The list's sticky is moved and resized.
    list->move(140, 90);
    list->resize(280, 330);
    // The move and the resize both come before the delay runs out, so the saved bounds hold the
    // two together.
    timers.advance(StickyWindow::saveBoundsDelay);
    ASSERT_TRUE(test::waitUntil([&] {
        // Compared as exact text: whole numbers are stored with a decimal, 140 as 140.0.
        return stored(("sticky_bounds:list:" + errands.id).toUtf8().constData()) ==
               uR"({"x":140.0,"y":90.0,"w":280.0,"h":330.0})";
    }));
    // Kept in the order of opening, which the restart below checks by index.
    EXPECT_EQ(test::await(appServices->databaseProvider.read().openStickies()),
              (QStringList{QStringLiteral("main"), QStringLiteral("list:") + errands.id,
                           QStringLiteral("note:") + trip.id}));

    // Every window and page pointer taken so far dangles after this; list and note are fetched
    // again before use.
    ASSERT_NO_FATAL_FAILURE(quitAndStartAgain());
    ASSERT_TRUE(test::waitUntil([&] { return stickies->windows().size() == 3; }));
    EXPECT_EQ(stickies->windows()[0]->args().key(), u"main");
    EXPECT_EQ(stickies->windows()[1]->args().key(), QStringLiteral("list:") + errands.id);
    EXPECT_EQ(stickies->windows()[2]->args().key(), QStringLiteral("note:") + trip.id);
    list = sticky(QStringLiteral("list:") + errands.id);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->geometry(), QRect(140, 90, 280, 330)) << "reopened where it was";
    note = sticky(QStringLiteral("note:") + trip.id);
    ASSERT_NE(note, nullptr);
    auto* noteEditor = qobject_cast<windows::NoteSticky*>(note->content())->editor();
    EXPECT_TRUE(test::waitUntil([&] {
        return noteEditor->toPlainText() == u"Pack the charger and the passport";
    })) << noteEditor->toPlainText().toStdString();

    // Unpinned, it no longer stays on top; the others still do.
    ASSERT_TRUE(list->pinned());
    // The click toggles, so the sticky must be pinned beforehand for this to unpin it.
    ASSERT_TRUE(click(list->bar().pinButton()));
    EXPECT_FALSE(list->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(note->windowFlags() & Qt::WindowStaysOnTopHint);

    // Signing out closes every sticky note.
    ASSERT_TRUE(allSent());
    AppShell* shell = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (shell = shownWidget<AppShell>()) != nullptr; }));
    shell->openDrawer();
    ASSERT_TRUE(test::waitUntil([&] { return shell->drawer()->isVisible(); }));
    ASSERT_TRUE(click(shownButton(en.menuSignOut())));
    ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/login"; }));
    EXPECT_TRUE(test::waitUntil([&] { return stickies->windows().empty(); }));
    // Unlike a quit, which closes the windows but leaves this list for the next start, signing out
    // empties it as well.
    EXPECT_TRUE(test::await(appServices->databaseProvider.read().openStickies()).isEmpty());
}

} // namespace
} // namespace tavrik::ui
