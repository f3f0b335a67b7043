#include "scenario_fixture.h"
#include "task_titles.h"

#include "features/onboarding/swipe_pages.h"

#include <QVariantAnimation>

namespace tavrik::ui {
namespace {

class FirstRunScenarioTest : public ScenarioFixture {
protected:
    // Drags the introduction's pages a third of a page towards the next one with the mouse, through the
    // window system as a user's mouse does, lets go, and lets their move run to its end as the animation
    // timer would.
    void swipeOn(SwipePages& pages)
    {
        QWindow* window = pages.window()->windowHandle();
        const QPoint from = pages.mapTo(pages.window(), pages.rect().center());
        const QPoint to = from - QPoint(pages.width() / 3, 0);
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, (from + to) / 2);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
        auto* move = pages.findChild<QVariantAnimation*>();
        ASSERT_EQ(move->state(), QAbstractAnimation::Running);
        move->setCurrentTime(move->duration());
    }

    const AppLocalizationsEn en;
};

// A new user meets the introduction after the first sign-in, swipes through it and asks for the sample
// tasks.
TEST_F(FirstRunScenarioTest, TheIntroductionIsSwipedThroughAndGivesTheSampleTasks)
{
    startAsMain();
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_TRUE(test::waitUntil([&] { return syncState() == sync::SyncState::synced; }));
    IntroDialog* intro = nullptr;
    ASSERT_TRUE(waitWhileTimePasses([&] { return (intro = shownWidget<IntroDialog>()) != nullptr; }));
    EXPECT_EQ(intro->currentPage(), 0);
    ASSERT_NO_FATAL_FAILURE(swipeOn(*intro->pages()));
    EXPECT_EQ(intro->currentPage(), 1);
    EXPECT_FALSE(shownButton(en.introAddSamples()));
    ASSERT_NO_FATAL_FAILURE(swipeOn(*intro->pages()));
    EXPECT_EQ(intro->currentPage(), 2);

    ASSERT_TRUE(click(shownButton(en.introAddSamples())));
    ASSERT_TRUE(test::waitUntil([&] { return !shownWidget<IntroDialog>(); }));
    repo::Repository& repository = appServices->repositoryProvider.read();
    ASSERT_TRUE(test::waitUntil([&] { return test::await(repository.allTasks()).size() == 3; }));
    EXPECT_TRUE(test::titles(test::await(repository.allTasks())).contains(en.sampleTaskDone()));
}

} // namespace
} // namespace tavrik::ui
