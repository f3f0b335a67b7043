/*
 * Runs the whole bubble app against a fake window, a test server and virtual time. Two containers
 * work on one store file: the fixture's own plays the main window and prepares or inspects data,
 * while the bubble's container reads and writes independently. Changes made on the main side reach
 * the bubble when a test passes "refresh" to the fake window. Most tests therefore sign in, make
 * the main list, start the bubble and expand it, in that order, then wait for the panel to catch
 * up with the store.
 */
#include "../windows/sticky_overrides.h"
#include "fake_floating_window.h"
#include "hang_guard.h"
#include "shown_text.h"
#include "still_brightness.h"

#include "core/direction/text_direction.h"
#include "core/window_bus.h"
#include "data/sync/kept_changes.h"
#include "features/auth/login_controller.h"
#include "features/home/home_screen.h"
#include "features/lifecycle/sign_out.h"
#include "features/motion/today_celebration.h"
#include "features/shared/toast.h"
#include "features/shell/app_shell.h"
#include "overlay/bubble.h"
#include "overlay/overlay_app.h"
#include "overlay/overlay_main.h"
#include "overlay/overlay_panel.h"
#include "overlay/overlay_root.h"
#include "overlay/overlay_task_row.h"
#include "platform/sql/table.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace tavrik::overlay {
namespace {

using Shape = test::FakeFloatingWindow::Shape;

// The flag beside the size says whether the user may drag the window: the bubble can be moved
// about, the open panel cannot.
const Shape bubbleShape{{60, 60}, true};
const Shape panelShape{{340, 460}, false};

// The main window's container over a fresh store, and the bubble over a container of its own on the same
// store file, server, secure storage, clock and timers.
class OverlayAppTest : public ::testing::Test, public test::ShellFixture {
protected:
    OverlayAppTest()
        : ShellFixture({.virtualClock = true})
    {
    }
    ~OverlayAppTest() override
    {
        // The bubble goes first, while the window, the brightness and the fixture's server and
        // store it was started with still exist. Draining then runs whatever its end has posted.
        app.reset();
        test::drainEvents();
        // Each sign-in change of the main container replaces its router later: gone before the container.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void start()
    {
        // The bubble gets a factory, not a finished container, so that each call builds a new one
        // from the fixture's current overrides.
        app = std::make_unique<OverlayApp>(
            [this] { return std::make_unique<Providers>(test::stickyOverrides(*this)); }, window, brightness);
        app->show();
        test::drainEvents();
    }
    void signIn()
    {
        // The tokens must be stored before loadTokens() reads them. Call this before
        // makeMainList(), which otherwise makes a local list instead of fetching the account's
        // own.
        storeSignIn();
        test::await(appServices->apiClientProvider.read().loadTokens());
        m_signedIn = true;
    }
    // A sign-in in the main window as its sign-in page leaves it: the tokens stored, the store emptied
    // for the account and the account open.
    testserver::SignedInUser signInAs(const std::string& email)
    {
        const testserver::SignedInUser user = server.createSignedInUser(email);
        secureStore.set(QStringLiteral("access"), QString::fromStdString(user.tokens.access));
        secureStore.set(QStringLiteral("refresh"), QString::fromStdString(user.tokens.refresh));
        // The store is emptied before the new tokens are loaded, so the container is not signed in
        // as the new user while rows of the previous account are still there.
        test::await(
            sync::clearForAccount(appServices->databaseProvider.read(), QString::number(user.id), false));
        test::await(appServices->apiClientProvider.read().loadTokens());
        appServices->loginServices().signedIn();
        m_signedIn = true;
        return user;
    }
    bool bubbleSignedIn() { return app->appServices().apiClientProvider.read().isSignedIn(); }
    OverlayRoot& root() { return app->root(); }
    OverlayPanel* expandByTap()
    {
        // The panel is returned straight after the click and may not have its rows yet;
        // panelWithRows() waits for those.
        QTest::mouseClick(root().bubble(), Qt::LeftButton);
        return root().panel();
    }
    // The panel once its rows show the list's tasks.
    OverlayPanel* panelWithRows(std::size_t count)
    {
        OverlayPanel* panel = nullptr;
        // The panel is looked up afresh on each try, since the root may build another meanwhile.
        // The result is null when the wait runs out. A count of 0 is met by any panel without
        // rows, including one still waiting for its tasks.
        const bool shown = test::waitUntil([&] {
            panel = root().panel();
            return panel && panel->rows().size() == count;
        });
        return shown ? panel : nullptr;
    }
    repo::Repository& repository() { return appServices->repositoryProvider.read(); }
    // Signed in, the account's own main list from the server, which the bubble's syncs keep; else one
    // made here.
    db::TaskList makeMainList()
    {
        // The sync has to come first: it brings the account's main list into the store, and the
        // result is dereferenced without a check.
        if (m_signedIn) {
            test::await(appServices->syncServiceProvider.read().sync());
            return *test::await(repository().mainList());
        }
        db::TaskList main = test::await(repository().createList(QStringLiteral("Today")));
        // createList() gives an ordinary list; the mark is set on the copy and saved by the
        // update.
        main.isMain = true;
        test::await(repository().updateList(main));
        return main;
    }
    std::vector<db::Task> storedTasks(const QString& listId)
    {
        // Read through the main window's container, so a task the bubble added or ticked is found
        // here only once it has reached the shared store.
        std::vector<db::Task> found;
        for (const db::Task& task : test::await(repository().allTasks()))
            if (task.listId == listId)
                found.push_back(task);
        return found;
    }
    // A mouse event as the window system sends it, at a time of the test's choosing.
    void sendMouse(QWidget* widget, QEvent::Type type, QPoint global, qint64 timeMs)
    {
        const QPointF local = widget->mapFromGlobal(QPointF(global));
        // A release reports no button as still held, and a move names no button as its cause but
        // the left one as held, as Qt does for real events.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, QPointF(global),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        // The time stamp stands for the pace of the drag, so a drag of five seconds is sent
        // without waiting five seconds.
        event.setTimestamp(quint64(timeMs));
        QApplication::sendEvent(widget, &event);
    }
    // Drags the bubble sideways by dx pixels within the given time.
    void dragBubble(int dx, qint64 durationMs)
    {
        Bubble* bubble = root().bubble();
        // The middle of the 60 by 60 bubble, in global coordinates: sendMouse() works out the
        // local point anew for each event.
        const QPoint start = bubble->mapToGlobal(QPoint(30, 30));
        sendMouse(bubble, QEvent::MouseButtonPress, start, 1000);
        // One move for every 16 ms: 240 ms give 15 moves, 5000 ms give 312. A duration under 16 ms
        // gives none, only the press and the release.
        const int steps = int(durationMs / 16);
        for (int i = 1; i <= steps; ++i)
            sendMouse(bubble, QEvent::MouseMove, start + QPoint(dx * i / steps, 0),
                      1000 + durationMs * i / steps);
        sendMouse(bubble, QEvent::MouseButtonRelease, start + QPoint(dx, 0), 1000 + durationMs);
    }

    // The window and the brightness are declared before the app because it is built with both, and
    // members are destroyed in reverse order.
    test::FakeFloatingWindow window;
    test::StillBrightness brightness;
    std::unique_ptr<OverlayApp> app;

private:
    // Set by either way of signing in; it decides whether makeMainList() fetches the account's
    // list or makes a local one.
    bool m_signedIn = false;
};

TEST_F(OverlayAppTest, TheBubbleStartsDraggableAndATapOrAQuickDragExpandsItWhileASlowDragDoesNot)
{
    start();
    // The full history is compared, not just the last shape, so a window that first opened at
    // another size would show up here.
    EXPECT_EQ(window.shapes, std::vector<Shape>{bubbleShape});
    ASSERT_FALSE(root().expanded());
    EXPECT_EQ(root().bubble()->size(), QSize(60, 60));

    // 200 px in 5 s is 40 px/s. The drag below covers the same distance in 240 ms, about 833 px/s.
    dragBubble(200, 5000);
    EXPECT_FALSE(root().expanded()) << "a slow drag only moves the bubble";
    EXPECT_EQ(window.shape(), bubbleShape);

    dragBubble(-200, 240);
    ASSERT_TRUE(root().expanded()) << "a quick drag to the left expands it";
    EXPECT_EQ(window.shape(), panelShape);
    ASSERT_NE(root().panel(), nullptr);
    EXPECT_EQ(root().panel()->size(), QSize(340, 460));
    EXPECT_NE(qobject_cast<ui::TodayCelebration*>(root().panel()->parentWidget()), nullptr);

    QTest::mouseClick(root().panel()->collapseButton(), Qt::LeftButton);
    EXPECT_FALSE(root().expanded());
    EXPECT_EQ(window.shape(), bubbleShape);
    // The next tap is aimed at the bubble, so the test waits until the panel is gone and the
    // bubble is visible again.
    EXPECT_TRUE(test::waitUntil([&] { return root().panel() == nullptr && root().bubble()->isVisible(); }));

    expandByTap();
    EXPECT_TRUE(root().expanded()) << "a tap expands it";
    EXPECT_EQ(window.shapes, (std::vector<Shape>{bubbleShape, panelShape, bubbleShape, panelShape}));

    // Qt reports no focus widget while none of the application's windows is active, so the window
    // has to be activated before the focus is checked.
    app->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    EXPECT_EQ(QApplication::focusWidget(), root().panel()->input()) << "typing goes to the add input at once";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(root().expanded()) << "Esc collapses the panel";
    EXPECT_EQ(window.shape(), bubbleShape);
}

TEST_F(OverlayAppTest, ExpandingRunsTheStartWorkEachTime)
{
    signIn();
    makeMainList();
    start();
    const int before = server.requestCount("/sync/");
    expandByTap();
    sync::SyncService& bubbleSync = app->appServices().syncServiceProvider.read();
    // Waiting for the synced state, and not only for a request, ends the first round of work
    // before the second count is taken. A late request of the first expansion could otherwise pass
    // for one of the second.
    ASSERT_TRUE(test::waitUntil([&] {
        return server.requestCount("/sync/") > before && bubbleSync.state() == sync::SyncState::synced;
    }));
    const int afterFirst = server.requestCount("/sync/");
    root().collapse();
    expandByTap();
    EXPECT_TRUE(test::waitUntil([&] { return server.requestCount("/sync/") > afterFirst; }));
}

TEST_F(OverlayAppTest, SignedInAndExpandedTheBubbleBuildsNoPageOfTheMainWindow)
{
    // Each widget adds 1 when it is a shell or a home screen. All widgets of the process are
    // searched, so a page built without a parent is found too.
    const auto mainWindowPages = [] {
        int count = 0;
        for (QWidget* widget : QApplication::allWidgets())
            count += qobject_cast<ui::AppShell*>(widget) || qobject_cast<ui::HomeScreen*>(widget);
        return count;
    };
    signIn();
    makeMainList();
    test::drainEvents();
    // The main window's side shares this process and may have pages of its own, so the count is
    // compared with this one and not with zero.
    const int before = mainWindowPages();
    start();
    // The bubble must know of the sign-in before the count means anything, since signing in is
    // what would bring such pages up.
    ASSERT_TRUE(test::waitUntil([&] { return app->appServices().loggedInProvider.value(); }));
    ASSERT_NE(expandByTap(), nullptr);
    ASSERT_NE(panelWithRows(0), nullptr);
    test::drainEvents();
    EXPECT_EQ(mainWindowPages(), before);
}

TEST_F(OverlayAppTest, TheHeaderCountsTheOpenAndDoneTasksOfTodaysMainList)
{
    signIn();
    const db::TaskList main = makeMainList();
    test::await(repository().createTask(main.id, QStringLiteral("Call the bank")));
    test::await(repository().createTask(main.id, QStringLiteral("Buy stamps")));
    // Created and ticked at once: three rows in all, of which two are open and one is done.
    test::await(
        repository().toggleTask(test::await(repository().createTask(main.id, QStringLiteral("Post")))));
    start();
    OverlayPanel* panel = expandByTap();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel = panelWithRows(3), nullptr);
    // The date is that of the fixture's virtual clock, so the text does not depend on the day the
    // test runs.
    EXPECT_EQ(panel->heading()->text(), u"MAIN LIST — Mon, Mar 2");
    // The counts are waited for separately, because the rows may appear before the counts are up
    // to date.
    EXPECT_TRUE(test::waitUntil([&] { return panel->counts()->text() == u"2 open · 1 done"; }))
        << panel->counts()->text().toStdString();
    EXPECT_EQ(panel->collapseButton()->toolTip(), u"Collapse");
    EXPECT_TRUE(panel->inputRow()->isVisible());
    EXPECT_EQ(panel->input()->placeholderText(), u"Add a task for today…");
    EXPECT_FALSE(panel->emptyLabel()->isVisible());
    EXPECT_EQ(panel->rows().front()->title()->text(), u"Call the bank");
}

TEST_F(OverlayAppTest, SignedOutWithoutAMainListThePanelAsksToSignInAndShowsNothingForToday)
{
    start();
    OverlayPanel* panel = expandByTap();
    ASSERT_NE(panel, nullptr);
    test::drainEvents();
    EXPECT_EQ(panel->counts()->text(), u"Sign in from the app");
    EXPECT_FALSE(panel->inputRow()->isVisible()) << "no main list, no input";
    EXPECT_TRUE(panel->emptyLabel()->isVisible());
    EXPECT_EQ(panel->emptyLabel()->text(), u"Nothing for today.");
    EXPECT_TRUE(panel->rows().empty());
}

TEST_F(OverlayAppTest, SyncedTitlesShowAsPlainTextAndAMegabyteOneDoesNotHoldThePanelUp)
{
    // Signed out, so that no sync carries the megabyte to the server meanwhile.
    const db::TaskList main = makeMainList();
    test::await(repository().createTask(main.id, test::hostileName));
    // The text is 24 characters long and repeated 174,760 times, which makes 4,194,240 characters,
    // with markup that must not be interpreted.
    test::await(
        repository().createTask(main.id, QStringLiteral("Paragraph & <b>more</b> ").repeated(4 * 43690)));
    start();
    QElapsedTimer shown;
    shown.start();
    expandByTap();
    OverlayPanel* panel = panelWithRows(2);
    ASSERT_NE(panel, nullptr);
    // One turn of the event loop, so that pending layout and painting fall within the measured
    // time.
    QTest::qWait(1);
    EXPECT_LT(shown.elapsed(), test::hangGuardMs);
    ui::BidiText* title = panel->rows().front()->title();
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), test::hostileName);
    // Two lines of no more characters than pixels of width: the megabyte is cut before it is laid out.
    const ui::BidiText* cut = panel->rows().back()->title();
    EXPECT_TRUE(cut->text().endsWith(u'…'));
    EXPECT_GT(cut->width(), 0);
    // With a label 280 px wide, for example, at most 562 characters may be left.
    EXPECT_LE(cut->text().size(), 2 * cut->width() + 2);
}

TEST_F(OverlayAppTest, ATaskAddedInThePanelIsDatedTodayAndABlankOneAddsNothing)
{
    signIn();
    const db::TaskList main = makeMainList();
    start();
    OverlayPanel* panel = expandByTap();
    ASSERT_TRUE(test::waitUntil([&] { return panel->inputRow()->isVisible(); }));
    QTest::keyClicks(panel->input(), QStringLiteral("   "));
    QTest::keyClick(panel->input(), Qt::Key_Return);
    // Gives a task wrongly added by Return time to reach the store before the store is found
    // empty.
    test::drainEvents();
    EXPECT_TRUE(storedTasks(main.id).empty());

    // Removes any blanks left over from the first attempt, so that the next text starts from an
    // empty input.
    panel->input()->clear();
    QTest::keyClicks(panel->input(), QStringLiteral("  Water the plants "));
    QTest::keyClick(panel->input(), Qt::Key_Return);
    // Checked without waiting: the input is cleared at once, not when the store has answered.
    EXPECT_TRUE(panel->input()->text().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return storedTasks(main.id).size() == 1; }));
    const db::Task added = storedTasks(main.id).front();
    EXPECT_EQ(added.title, u"Water the plants");
    // The date is midnight of the virtual clock's day, without a time of day; the title above has
    // lost its outer blanks.
    EXPECT_EQ(added.scheduledDate, QDateTime(clock.now().date(), QTime(0, 0)));
    ASSERT_NE(panelWithRows(1), nullptr);

    QTest::keyClicks(panel->input(), QStringLiteral("Buy bread"));
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return storedTasks(main.id).size() == 2; })) << "the button adds too";
}

TEST_F(OverlayAppTest, TappingARowTicksItsTaskAndTappingAgainUnticksIt)
{
    signIn();
    const db::TaskList main = makeMainList();
    const db::Task task = test::await(repository().createTask(main.id, QStringLiteral("Call the bank")));
    start();
    expandByTap();
    OverlayPanel* panel = panelWithRows(1);
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->rows().front(), Qt::LeftButton);
    // The store is checked first and the row after it: the tick has to be saved, and then come
    // back to the panel.
    ASSERT_TRUE(test::waitUntil([&] { return storedTasks(main.id).front().done; }));
    EXPECT_TRUE(test::waitUntil([&] { return panel->rows().front()->task().done; }));
    EXPECT_TRUE(test::waitUntil([&] { return panel->counts()->text() == u"0 open · 1 done"; }));
    // The title is a widget of its own inside the row, so it must let the click through or this
    // tap would be lost.
    QTest::mouseClick(panel->rows().front()->title(), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return !storedTasks(main.id).front().done; }))
        << "a tap on the title is a tap on the row";
}

// Today's reference stands for a task of a list that its owner has since shared with the user to view only.
TEST_F(OverlayAppTest, ATickOfATaskSharedToViewOnlySaysSoAndChangesNothing)
{
    const db::TaskList main = makeMainList();
    db::TaskList shared = test::await(repository().createList(QStringLiteral("Olga's plans")));
    const db::Task olgas = test::await(repository().createTask(shared.id, QStringLiteral("Book the room")));
    // Puts a reference to the task on the main list. The panel then has one row, although the task
    // itself belongs to the other list.
    test::await(repository().putListTaskOnToday(olgas));
    // The role is written straight into the table, and only after the list, the task and its
    // reference have been made through the repository as the user's own.
    shared.sharedRole = QStringLiteral("viewer");
    test::await(appServices->databaseProvider.read().run(
        [shared](sql::Connection& c) { sql::insertOrReplace<db::TaskListsTable>(c, shared); }));
    start();
    expandByTap();
    OverlayPanel* panel = panelWithRows(1);
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->rows().front(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] {
        ui::Toast* toast = ui::Toast::current(panel);
        return toast && toast->text() == u"This task is shared with you to view only.";
    }));
    EXPECT_FALSE(ui::Toast::current(panel)->actionButton()->isVisible()) << "nothing to undo";
    // Whatever the tap may have started is allowed to finish before the three places a tick could
    // show are checked: the reference, the task it stands for and the row.
    test::drainEvents();
    EXPECT_FALSE(storedTasks(main.id).front().done);
    EXPECT_FALSE(storedTasks(shared.id).front().done);
    EXPECT_FALSE(panel->rows().front()->task().done);
}

TEST_F(OverlayAppTest, ARefreshShowsTheStoreInPlaceAndKeepsWhatIsBeingTyped)
{
    signIn();
    const db::TaskList main = makeMainList();
    // Thirty rows are more than the panel has room for, which gives the scroll bar a range to keep
    // its place in.
    for (int i = 1; i <= 30; ++i)
        test::await(repository().createTask(main.id, QStringLiteral("Task %1").arg(i)));
    start();
    expandByTap();
    OverlayPanel* panel = panelWithRows(30);
    ASSERT_NE(panel, nullptr);
    app->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    QTest::keyClicks(panel->input(), QStringLiteral("half typed"));
    // In the middle of the text, since a refresh that set the text again would move the cursor to
    // the end.
    panel->input()->setCursorPosition(4);
    auto* scroll = panel->findChild<QScrollArea*>(QStringLiteral("overlayRows"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    // These are pointers, so the later comparison shows that the same row widgets are still in
    // use, not merely rows with equal content.
    const std::vector<OverlayTaskRow*> rowsBefore = panel->rows();

    // Written by another program, as the main window's sync writes.
    test::await(repository().toggleTask(storedTasks(main.id).back()));
    window.passData(QStringLiteral("refresh"));
    EXPECT_TRUE(test::waitUntil([&] { return panel->rows().back()->task().done; }))
        << "the rows show what the store holds";
    EXPECT_TRUE(test::waitUntil([&] { return panel->counts()->text() == u"29 open · 1 done"; }));
    ASSERT_EQ(root().panel(), panel) << "the panel is not built afresh";
    EXPECT_EQ(panel->rows(), rowsBefore) << "the rows are updated in place";
    EXPECT_EQ(panel->input()->text(), u"half typed");
    EXPECT_EQ(panel->input()->cursorPosition(), 4);
    EXPECT_EQ(QApplication::focusWidget(), panel->input());
    EXPECT_EQ(bar->value(), scrolled);

    clock.advanceDays(1);
    window.passData(QStringLiteral("refresh"));
    EXPECT_EQ(panel->heading()->text(), u"MAIN LIST — Tue, Mar 3") << "a refresh on a new day shows that day";

    // A refresh must not open a panel by itself: the bubble takes the message while collapsed and
    // stays as it is.
    root().collapse();
    window.passData(QStringLiteral("refresh"));
    EXPECT_EQ(root().panel(), nullptr) << "collapsed, the bubble stays";
}

TEST_F(OverlayAppTest, OfTwoBubblesWithoutAMainWindowOneSyncsForBothAndTheOtherTakesOverWhenItEnds)
{
    signIn();
    const db::TaskList main = makeMainList();
    // The fixture's own container stands for no program here.
    appServices->syncServiceProvider.read().syncedElsewhere = [] { return true; };
    // Two programs over the profile: no window message crosses from one to the other.
    ui::WindowBus firstBus;
    ui::WindowBus secondBus;
    // Returns a factory that keeps a reference to its bus, so both buses are declared before the
    // bubbles and outlive them. Each bubble has its own bus but the same profile directory, as two
    // separate programs would.
    const auto bubbleOn = [this](ui::WindowBus& bus) {
        return [this, &bus] {
            ProviderOverrides overrides = test::stickyOverrides(*this);
            overrides.stickyWindow = false;
            overrides.windowBus = &bus;
            syncOnlyInTurn(overrides, dir.path());
            return std::make_unique<Providers>(std::move(overrides));
        };
    };
    test::FakeFloatingWindow firstWindow;
    test::FakeFloatingWindow secondWindow;
    auto first = std::make_unique<OverlayApp>(bubbleOn(firstBus), firstWindow, brightness);
    auto second = std::make_unique<OverlayApp>(bubbleOn(secondBus), secondWindow, brightness);
    first->show();
    second->show();
    int firstRuns = 0;
    int secondRuns = 0;
    const auto countRuns = [](OverlayApp& bubble, int& runs) {
        // Only a change to syncing adds to the count; the other states a run passes through add 0,
        // so one sync is counted once.
        QObject::connect(&bubble.appServices().syncServiceProvider.read(), &sync::SyncService::stateChanged,
                         [&bubble, &runs] {
                             runs += bubble.appServices().syncServiceProvider.read().state() ==
                                     sync::SyncState::syncing;
                         });
    };
    countRuns(*first, firstRuns);
    countRuns(*second, secondRuns);
    // Virtual time passes in steps, each leaving the server and the file watcher a moment of real time,
    // until `done` holds or `time` is spent.
    const auto passTime = [this](std::chrono::milliseconds time, const std::function<bool()>& done) {
        // The condition is tried after every step, so the time stops soon after it holds. Ten
        // seconds make 40 steps, and a rest shorter than 250 ms is dropped.
        for (int step = 0; step < time / std::chrono::milliseconds(250); ++step) {
            timers.advance(std::chrono::milliseconds(250));
            if (test::waitUntil(done, 10))
                return true;
        }
        return false;
    };

    QTest::mouseClick(first->root().bubble(), Qt::LeftButton);
    // The first bubble has to finish a sync before the second is expanded, so that it is clearly
    // the one with the turn.
    ASSERT_TRUE(test::waitUntil([&] {
        return firstRuns == 1 && !first->appServices().syncServiceProvider.read().isRunning();
    })) << "runs: "
        << firstRuns << " running: " << first->appServices().syncServiceProvider.read().isRunning();
    QTest::mouseClick(second->root().bubble(), Qt::LeftButton);
    OverlayPanel* panel = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        panel = second->root().panel();
        return panel && panel->inputRow()->isVisible();
    }));
    QTest::keyClicks(panel->input(), QStringLiteral("Water the plants"));
    QTest::keyClick(panel->input(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return storedTasks(main.id).size() == 1; }));
    const std::string added = storedTasks(main.id).front().id.toStdString();
    // The task was added in the second bubble but must reach the server through the first, which
    // finds it in the shared store at its next periodic sync.
    EXPECT_TRUE(passTime(sync::SyncService::periodicInterval, [&] {
        return server.row("task", added).has_value();
    })) << "the bubble with the turn sends what the other added";
    EXPECT_EQ(secondRuns, 0) << "the other starts no sync";

    // Destroying the first bubble stands for its program ending, which frees the turn.
    first.reset();
    test::drainEvents();
    // The bubble left tries at its next periodic sync, whose interval began when its own start ended.
    EXPECT_TRUE(passTime(2 * sync::SyncService::periodicInterval, [&] { return secondRuns > 0; }))
        << "the turn passes to the bubble left";
}

TEST_F(OverlayAppTest, InArabicThePanelSpeaksArabicAndStandsRightToLeft)
{
    signIn();
    const db::TaskList main = makeMainList();
    test::await(repository().createTask(main.id, QStringLiteral("مراجعة الفواتير")));
    // Stored before the start, so the bubble comes up with the language already chosen. The wait
    // below is for its own settings to have read it.
    test::await(
        appServices->databaseProvider.read().setValue(QStringLiteral("locale"), QStringLiteral("ar")));
    start();
    ASSERT_TRUE(test::waitUntil([&] { return app->appServices().settings.locale() == u"ar"; }));
    expandByTap();
    OverlayPanel* panel = panelWithRows(1);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->heading()->text().startsWith(QStringLiteral("القائمة الرئيسية — ")));
    EXPECT_TRUE(test::waitUntil([&] { return panel->counts()->text() == u"1 مفتوحة · 0 منجزة"; }))
        << panel->counts()->text().toStdString();
    EXPECT_EQ(panel->input()->placeholderText(), u"أضف مهمة لليوم…");
    EXPECT_EQ(panel->collapseButton()->toolTip(), u"طيّ");
    EXPECT_EQ(panel->layoutDirection(), Qt::RightToLeft);
    // Back to English for the tests that follow.
    app->appServices().settings.setLocale(QStringLiteral("en"));
}

TEST_F(OverlayAppTest, AfterASignOutAndASignInAsSomeoneElseTheBubbleNeitherShowsNorSyncsTheFirstAccount)
{
    const testserver::SignedInUser ana = signInAs("ana@example.org");
    const db::TaskList anasList = makeMainList();
    test::await(repository().createTask(anasList.id, QStringLiteral("Ana's appointment")));
    // Sends the task to the server, so that a bubble still syncing as Ana could fetch it back
    // after the sign-out has emptied the store.
    test::await(appServices->syncServiceProvider.read().sync());
    start();
    expandByTap();
    ASSERT_NE(panelWithRows(1), nullptr);

    // The main window signs out; the store's journal tells the bubble. Its own profile, fetched when it
    // expanded, answers late and records Ana's id again.
    test::await(ui::signOut(ui::signOutSteps(*appServices)));
    test::await(appServices->databaseProvider.read().setValue(QString::fromLatin1(sync::accountIdKey),
                                                              QString::number(ana.id)));
    window.passData(QStringLiteral("refresh"));
    // The bubble learns of the sign-out only through the store, some time after the message. The
    // request count below is taken after that, so Ana's last syncs are not mistaken for new ones.
    ASSERT_TRUE(test::waitUntil([&] { return !bubbleSignedIn() && !root().expanded(); }))
        << "the bubble drops the sign-in that is over";
    const int syncs = server.requestCount("/sync/");
    OverlayPanel* panel = expandByTap();
    ASSERT_NE(panel, nullptr);
    test::drainEvents();
    // Half an hour of virtual time lets periodic work fall due. The drain before it runs what the
    // tap has started, the one after it what the timers have set off.
    timers.advance(std::chrono::minutes(30));
    test::drainEvents();
    EXPECT_EQ(server.requestCount("/sync/"), syncs) << "no sync for the account that signed out";
    EXPECT_TRUE(storedTasks(anasList.id).empty()) << "its rows do not come back";
    EXPECT_EQ(panel->counts()->text(), u"Sign in from the app");
    EXPECT_TRUE(panel->rows().empty());

    // Bea signs in in the main window: the bubble takes up her sign-in, not Ana's.
    const testserver::SignedInUser bea = signInAs("bea@example.org");
    const db::TaskList beasList = makeMainList();
    // The pointer turns null when the root is destroyed, which shows that the bubble has built its
    // page anew for Bea and not just changed the old one.
    const QPointer<OverlayRoot> signedOutRoot = &root();
    window.passData(QStringLiteral("refresh"));
    // The signed-out page reads the new tokens a moment before it is replaced: a tap then would go to it.
    ASSERT_TRUE(test::waitUntil([&] { return !signedOutRoot && bubbleSignedIn(); }));
    expandByTap();
    // Its sync may have begun before the tap, which then joins it: what counts is whose it is.
    const auto syncsAsBea = [&] {
        const auto last = server.lastRequest("/sync/");
        return last && last->header("Authorization") == "Bearer " + bea.tokens.access;
    };
    ASSERT_TRUE(test::waitUntil(syncsAsBea));
    EXPECT_NE(beasList.id, anasList.id);
    EXPECT_TRUE(test::waitUntil([&] {
        return root().panel() && root().panel()->counts()->text() == u"0 open · 0 done";
    })) << (root().panel() ? root().panel()->counts()->text().toStdString() : "no panel");
    EXPECT_TRUE(storedTasks(anasList.id).empty());
}

TEST_F(OverlayAppTest, ASecretServiceThatLostTheSignInEndsNotTheBubblesSession)
{
    signInAs("ana@example.org");
    const db::TaskList main = makeMainList();
    start();
    ASSERT_TRUE(test::waitUntil([&] { return bubbleSignedIn(); }));
    // Held to notice a restart: if the bubble took the missing entries for a sign-out, it would
    // replace this root and the pointer would be null at the end.
    const QPointer<OverlayRoot> signedInRoot = &root();

    // The secret service restarts empty; the main window's next write tells the bubble to look again.
    secureStore.loseEntries();
    // The new task is the proof that the refresh was handled: its row can appear only once the
    // bubble has read the store again.
    test::await(repository().createTask(main.id, QStringLiteral("Call the bank")));
    window.passData(QStringLiteral("refresh"));
    expandByTap();
    ASSERT_NE(panelWithRows(1), nullptr);
    test::drainEvents();

    EXPECT_TRUE(signedInRoot) << "the bubble did not start afresh";
    EXPECT_TRUE(bubbleSignedIn());
    // Checked on the panel too, since the session could live on in the container while the page
    // already asked for a sign-in.
    EXPECT_NE(root().panel()->counts()->text(), u"Sign in from the app");
}

} // namespace
} // namespace tavrik::overlay
