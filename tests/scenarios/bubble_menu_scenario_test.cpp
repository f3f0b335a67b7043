/*
 * Plays the main window and the bubble's program in one process to check the menu row that starts
 * the bubble. Choosing the row leads to startBubbleProgram, which the fixture replaces with a
 * function that counts the start, tries to claim the profile folder and builds a bubble if the
 * claim is free. The running bubbles are kept in a vector, so clearing it is how a test ends them.
 * One test chooses the row repeatedly, the other makes the start impossible.
 */
#include "../overlay/fake_floating_window.h"
#include "../windows/sticky_overrides.h"
#include "scenario_fixture.h"

#include "core/window_bus.h"
#include "features/app_menu/app_menu.h"
#include "features/shared/toast.h"
#include "overlay/bubble.h"
#include "overlay/bubble_claim.h"
#include "overlay/overlay_app.h"
#include "overlay/overlay_main.h"
#include "overlay/overlay_root.h"

#include <QMenu>

namespace tavrik::ui {
namespace {

// The menu's "Floating bubble" in the main window started as main starts it. Each start of the bubble's
// program is played here as the program plays it: it claims the profile's bubble and runs the bubble, in
// a floating window and over a container of its own, only when no other holds that claim.
class BubbleMenuScenarioTest : public ScenarioFixture {
protected:
    BubbleMenuScenarioTest()
    {
        startBubbleProgram = [this] {
            ++programStarts;
            auto claim = std::make_unique<overlay::BubbleClaim>(dir.path());
            // True says that the program could be started, not that a new bubble appeared, so the
            // main window has no error to show when the profile's bubble is already running.
            if (claim->elsewhere())
                return true;
            auto window = std::make_unique<test::FakeFloatingWindow>();
            auto* app = new overlay::OverlayApp(
                [this] {
                    ProviderOverrides overrides = test::stickyOverrides(*this);
                    overrides.stickyWindow = false;
                    // With a bus of its own the bubble gets no window messages from the main
                    // window, just as if it ran in another process.
                    overrides.windowBus = &bubbleBus;
                    overlay::syncOnlyInTurn(overrides, dir.path());
                    return std::make_unique<Providers>(std::move(overrides));
                },
                *window, brightness);
            window->setContent(app);
            // The claim is stored beside the window so that it stays held while the bubble runs; a
            // local one would be released on return, and the next start would build a second
            // bubble.
            bubbles.push_back({std::move(claim), std::move(window), app});
            return true;
        };
    }
    ~BubbleMenuScenarioTest() override
    {
        // The bubbles go while the fixture they refer to still stands, and the events their end
        // leaves behind are worked off before the base class is torn down.
        bubbles.clear();
        test::drainEvents();
    }

    // Opens the application menu of the shown screen and clicks its "Floating bubble" row.
    ::testing::AssertionResult chooseFloatingBubble()
    {
        if (!test::waitUntil([] { return shownWidget<AppMenuButton>() != nullptr; }))
            return ::testing::AssertionFailure() << "no application menu";
        auto result = click(shownWidget<AppMenuButton>());
        if (!result)
            return result;
        QMenu* menu = nullptr;
        if (!test::waitUntil([&] { return (menu = shownWidget<QMenu>()) != nullptr; }))
            return ::testing::AssertionFailure() << "the menu does not open";
        // The row is found by its English text, so the application has to run in English here.
        for (QAction* action : menu->actions())
            if (action->text() == AppLocalizationsEn().menuFloatingBubble())
                return click(menu, menu->actionGeometry(action).center());
        return ::testing::AssertionFailure() << "no \"Floating bubble\" row";
    }

    // Members are destroyed from the last to the first: the window goes before the claim, so the
    // profile is not free for another bubble while this window still exists. The app pointer owns
    // nothing.
    struct RunningBubble {
        std::unique_ptr<overlay::BubbleClaim> claim;
        std::unique_ptr<test::FakeFloatingWindow> window;
        overlay::OverlayApp* app;
    };

    WindowBus bubbleBus;
    std::vector<RunningBubble> bubbles;
    int programStarts = 0;
};

TEST_F(BubbleMenuScenarioTest, ChoosingFloatingBubbleStartsOneBubbleForTheProfileHoweverOftenItIsChosen)
{
    startAsMain();
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());

    ASSERT_TRUE(chooseFloatingBubble());
    ASSERT_EQ(programStarts, 1);
    ASSERT_EQ(bubbles.size(), 1u);
    EXPECT_TRUE(bubbles.front().app->root().bubble()->isVisible());
    EXPECT_EQ(bubbles.front().window->shape(),
              (test::FakeFloatingWindow::Shape{overlay::Bubble::collapsedSize, true}))
        << "it starts as the small bubble that can be dragged";
    EXPECT_EQ(Toast::current(root.get()), nullptr) << "the bubble itself is the answer";

    ASSERT_TRUE(chooseFloatingBubble());
    // The count of starts goes to 2 while the vector keeps one entry, which shows that the menu
    // does launch the program again and that the claim turns it away.
    EXPECT_EQ(programStarts, 2);
    EXPECT_EQ(bubbles.size(), 1u) << "the second start finds the profile's bubble running and ends";
    EXPECT_EQ(router().currentPath(), u"/") << "the main window stays where it was";

    // Once that bubble has ended, the menu starts a new one.
    bubbles.clear();
    test::drainEvents();
    ASSERT_TRUE(chooseFloatingBubble());
    EXPECT_EQ(bubbles.size(), 1u);
}

TEST_F(BubbleMenuScenarioTest, ABubbleProgramThatCannotBeStartedIsSaidOverTheMainWindow)
{
    // An empty function stands for a program that cannot be launched. It replaces the one set in
    // the constructor before startAsMain runs.
    startBubbleProgram = nullptr;
    startAsMain();
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());

    ASSERT_TRUE(chooseFloatingBubble());
    Toast* toast = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (toast = Toast::current(root.get())) != nullptr; }));
    EXPECT_EQ(toast->text(), u"The floating bubble could not be started.");
}

} // namespace
} // namespace tavrik::ui
