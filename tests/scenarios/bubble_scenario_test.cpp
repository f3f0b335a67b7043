/*
 * Runs the main window and the floating bubble side by side over one store file and checks that a
 * change made in either shows in the other. A tick in the bubble goes into the store, from there
 * to the main window's list, and on to the server by the main window's sync. The other way round,
 * a task added in the main window reaches the bubble by way of StoreRefresh without disturbing a
 * half-typed text. Both tests claim the profile, start the main window and sign in before they
 * start the bubble.
 */
#include "../overlay/fake_floating_window.h"
#include "../windows/sticky_overrides.h"
#include "scenario_fixture.h"

#include "core/direction/text_direction.h"
#include "core/window_bus.h"
#include "features/home/main_section.h"
#include "features/tasks/task_list_model.h"
#include "features/tasks/task_list_view.h"
#include "overlay/bubble.h"
#include "overlay/overlay_app.h"
#include "overlay/overlay_main.h"
#include "overlay/overlay_panel.h"
#include "overlay/overlay_root.h"
#include "overlay/overlay_task_row.h"
#include "overlay/store_refresh.h"
#include "platform/instance/single_instance.h"

#include <QTemporaryDir>

namespace tavrik::ui {
namespace {

// The floating bubble started beside the main window, as its own program would be: a container made as
// the bubble's start makes it, over the same store file and server, and with a message bus of its own,
// since no window message crosses from one program to another.
class BubbleScenarioTest : public ScenarioFixture {
protected:
    ~BubbleScenarioTest() override
    {
        // StoreRefresh holds references to the bubble and its window, so it has to go first; the
        // bubble follows while its window and bus still exist.
        refresh.reset();
        bubble.reset();
        test::drainEvents();
    }

    // As main claims the profile before it makes the main window.
    void claimTheProfile()
    {
        // Kept in a member so that the claim lasts through the test. The lock lies in the profile
        // folder, the socket in a runtime folder apart from it.
        mainInstance = std::make_unique<instance::SingleInstance>(
            instance::instanceSocketPath(dir.path(), runtime.path()), instance::instanceLockPath(dir.path()));
        // A failed ASSERT leaves just this helper, which is why the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(mainInstance->claim({}), instance::SingleInstance::Claim::running);
    }
    void startBubble()
    {
        bubble = std::make_unique<overlay::OverlayApp>(
            [this] {
                ProviderOverrides overrides = test::stickyOverrides(*this);
                overrides.stickyWindow = false;
                overrides.windowBus = &bubbleBus;
                // Takes the same folder that claimTheProfile locked. While the main window holds
                // that claim, the first test expects no change of the bubble's sync state.
                overlay::syncOnlyInTurn(overrides, dir.path());
                return std::make_unique<Providers>(std::move(overrides));
            },
            window, brightness);
        bubble->show();
        refresh = std::make_unique<overlay::StoreRefresh>(dir.filePath(QStringLiteral("tavrik.db")), window,
                                                          *bubble, bubbleBus, timers);
        QObject::connect(&window, &overlay::FloatingWindow::dataReceived, [this] { ++refreshes; });
        QObject::connect(&bubble->appServices().syncServiceProvider.read(), &sync::SyncService::stateChanged,
                         [this] { ++bubbleSyncStates; });
    }

    // Looked up afresh on each call and null until the section is shown, so a test waits for it
    // before using the result.
    MainSection* mainSection() { return shownWidget<MainSection>(); }
    // Reads the model behind the visible list rather than the store, so a match means that the
    // window has caught up. The first task with the title wins, hence the different titles in the
    // tests. It gives a copy, which later changes to the list do not touch.
    std::optional<db::Task> shownInTheMainWindow(const QString& title)
    {
        const TaskListModel& model = mainSection()->listView()->controller().model();
        for (int row = 0; row < model.taskRowCount(); ++row)
            if (model.infoAt(row)->task.title == title)
                return model.infoAt(row)->task;
        return std::nullopt;
    }

    QTemporaryDir runtime;
    std::unique_ptr<instance::SingleInstance> mainInstance;
    WindowBus bubbleBus;
    // Declared before the bubble and the refresh, which both hold references to it, so that it is
    // destroyed after them.
    test::FakeFloatingWindow window;
    std::unique_ptr<overlay::OverlayApp> bubble;
    std::unique_ptr<overlay::StoreRefresh> refresh;
    int bubbleSyncStates = 0;
    int refreshes = 0;
};

TEST_F(BubbleScenarioTest, ATickInTheBubbleShowsInTheMainWindowWithinASecondAndTheMainWindowSendsIt)
{
    ASSERT_NO_FATAL_FAILURE(claimTheProfile());
    startAsMain();
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    const QString milk = QStringLiteral("Buy milk");
    ASSERT_TRUE(test::waitUntil([&] { return mainSection() && mainSection()->controller().mainList(); }));
    test::await(mainSection()->controller().addTask(milk));
    ASSERT_TRUE(test::waitUntil([&] { return shownInTheMainWindow(milk).has_value(); }));

    startBubble();
    QTest::mouseClick(bubble->root().bubble(), Qt::LeftButton);
    overlay::OverlayPanel* panel = nullptr;
    // The panel may not exist yet when the click returns, so each attempt fetches it again and
    // checks for null before counting its rows.
    ASSERT_TRUE(test::waitUntil([&] {
        panel = bubble->root().panel();
        return panel && panel->rows().size() == 1;
    }));
    QTest::mouseClick(panel->rows().front(), Qt::LeftButton);
    // Waits for the row itself to report the task done, so that the checks on the main window
    // start from a tick the bubble has taken in.
    ASSERT_TRUE(test::waitUntil([&] { return panel->rows().front()->task().done; }));

    // The main window hears of the write at the next turns of its event loop, with no timer to wait for.
    const bool seen = test::waitUntil([&] { return shownInTheMainWindow(milk).value_or(db::Task{}).done; });
    EXPECT_TRUE(seen) << "the main window still shows the task open";
    // The list holds the single task added above, so ticking it moves the count from 1 open to 0
    // open and 1 done.
    EXPECT_EQ(mainSection()->controller().subtitle(), u"0 open · 1 done");

    // The check above does not end the test, so the task may be absent here; the default task then
    // gives an empty id instead of reading an empty optional.
    const QString id = shownInTheMainWindow(milk).value_or(db::Task{}).id;
    EXPECT_TRUE(waitWhileTimePasses([&] {
        const auto row = server.row("task", id.toStdString());
        return row && (*row)["done"] == true;
    })) << "the main window sends the tick";
    EXPECT_EQ(bubbleSyncStates, 0) << "beside the main window, the bubble starts no sync";
}

TEST_F(BubbleScenarioTest, WhatIsTypedInTheBubbleStaysWhileTheMainWindowWritesAndSyncs)
{
    ASSERT_NO_FATAL_FAILURE(claimTheProfile());
    startAsMain();
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    ASSERT_TRUE(test::waitUntil([&] { return mainSection() && mainSection()->controller().mainList(); }));
    test::await(mainSection()->controller().addTask(QStringLiteral("Buy milk")));

    startBubble();
    QTest::mouseClick(bubble->root().bubble(), Qt::LeftButton);
    overlay::OverlayPanel* panel = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        panel = bubble->root().panel();
        return panel && panel->rows().size() == 1;
    }));
    // The text is left without Enter, so it exists nowhere but in the input field and would be
    // lost if the panel were rebuilt.
    QTest::keyClicks(panel->input(), QStringLiteral("Call the"));
    // Starting the bubble or earlier writes may already have raised the counter, so the test waits
    // for growth beyond this value, not for a fixed number.
    const int refreshesBefore = refreshes;

    // The main window adds a task, then sends it with its sync: both write the store.
    const QString stamps = QStringLiteral("Buy stamps");
    test::await(mainSection()->controller().addTask(stamps));
    const auto sent = [&] {
        const std::optional<db::Task> task = shownInTheMainWindow(stamps);
        return task && server.row("task", task->id.toStdString()).has_value() &&
               syncState() == sync::SyncState::synced;
    };
    // Both conditions are needed. Without a refresh after the typing, the text could survive
    // simply because nothing had reached the bubble yet.
    ASSERT_TRUE(waitWhileTimePasses([&] { return sent() && refreshes > refreshesBefore; }));
    EXPECT_TRUE(test::waitUntil([&] { return panel->rows().size() == 2; }))
        << "the bubble shows the new task";
    // Compares addresses: a panel built afresh would be another object with an input field of its
    // own, and the checks below would be reading the wrong one.
    ASSERT_EQ(bubble->root().panel(), panel) << "the panel is not built afresh";
    EXPECT_EQ(panel->input()->text(), u"Call the") << "what was typed stays";
    // The new task stands below "Buy milk", so it is the last of the two rows.
    EXPECT_EQ(panel->rows().back()->title()->text(), stamps);
}

} // namespace
} // namespace tavrik::ui
