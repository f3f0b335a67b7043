/*
 * Checks how a window's opening rectangle is chosen and how it is kept between starts. Plain
 * geometry functions are tested first with fixed rectangles, then the text encoding in both
 * directions, then a real widget with a placement helper attached. The widget tests share a
 * temporary store and a fake clock: one window writes its place through the store, is destroyed,
 * and a second window reads the same key. Saving is delayed and asynchronous, so these tests
 * advance the clock and then wait for the stored value.
 */
#include "async.h"
#include "fake_timers.h"
#include "temp_store.h"

#include "features/shell/main_window_placement.h"
#include "features/shell/window_placement.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

namespace tavrik::ui {
namespace {

const QSize preferred(1024, 720);
const QSize minimum(360, 480);

// The expected sizes leave 32 pixels of width and 56 of height free: 700 - 32 = 668 and 600 - 56 =
// 544. Where the preferred size already fits within that, it is used unchanged, and the result
// does not go below the minimum.
TEST(WindowPlacementTest, FirstStartFitsTheScreenWithRoomForTheFrame)
{
    struct Case {
        QRect available;
        QSize size;
    };
    const std::vector<Case> cases{
        {QRect(0, 0, 1920, 1040), QSize(1024, 720)},
        // A 700-pixel screen: narrower than the preferred width, so its buttons would hang off.
        {QRect(0, 0, 700, 800), QSize(668, 720)},
        {QRect(0, 24, 1280, 600), QSize(1024, 544)},
        // Smaller than the window can go: the minimum wins.
        {QRect(0, 0, 320, 400), QSize(360, 480)},
    };
    for (const Case& c : cases) {
        const QRect fitted = fittedGeometry(preferred, minimum, c.available);
        EXPECT_EQ(fitted.size(), c.size) << c.available.width();
        // A window held at its minimum can be wider than the screen (360 against 320), so
        // containment and centring are checked just where the width fits.
        if (c.size.width() < c.available.width()) {
            EXPECT_TRUE(c.available.contains(fitted)) << c.available.width();
            // Integer centres can round either way, hence the tolerance of one pixel.
            EXPECT_LE(std::abs(fitted.center().x() - c.available.center().x()), 1) << "centred";
        }
    }
}

TEST(WindowPlacementTest, RememberedPlaceStaysOnAScreenThatIsStillThere)
{
    const QRect laptop(0, 0, 1280, 780);
    const QRect monitor(1280, 0, 1920, 1050);
    // Where it was left, on the monitor.
    const QRect onMonitor(1500, 100, 1200, 800);
    EXPECT_EQ(restoredGeometry(onMonitor, minimum, {laptop, monitor}), onMonitor);

    // The monitor is gone: the window opens on the laptop, fitted, not off-screen.
    const QRect alone = restoredGeometry(onMonitor, minimum, {laptop});
    EXPECT_TRUE(laptop.contains(alone));
    // The width of 1200 fits within 1280 - 32, while the height is cut to 780 - 56 = 724.
    EXPECT_EQ(alone.size(), QSize(1200, 724));

    // Half over the edge: moved in, size kept where it fits.
    const QRect overhanging = restoredGeometry(QRect(900, 80, 800, 600), minimum, {laptop});
    EXPECT_EQ(overhanging, QRect(480, 80, 800, 600));

    // Its title bar above the top of every screen: it cannot be dragged back, so it is fitted.
    const QRect tooHigh = restoredGeometry(QRect(100, -400, 800, 600), minimum, {laptop});
    EXPECT_TRUE(laptop.contains(tooHigh));
}

TEST(WindowPlacementTest, EncodedPlacementReadsBackAndNothingElseDoes)
{
    const WindowPlacement placement{QRect(-1200, 40, 1000, 700), true};
    EXPECT_EQ(decodePlacement(encodePlacement(placement)), placement);
    // The text holds x, y, width, height and a 0 or 1 flag. Rejected here are a wrong number of
    // fields, a non-number, a width of zero or below, and a flag of 2. A negative x is valid, as
    // the round trip above shows.
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5,6", "a,2,3,4,0", "1,2,0,4,0", "1,2,3,4,2", "1,2,-3,4,0"})
        EXPECT_EQ(decodePlacement(QString::fromLatin1(bad)), std::nullopt) << bad;
}

class MainWindowPlacementTest : public ::testing::Test {
protected:
    std::unique_ptr<QWidget> startWindow()
    {
        auto window = std::make_unique<QWidget>();
        window->setMinimumSize(minimum);
        // The helper becomes a child of the window, which is how placementOf() finds it, so it is
        // deleted along with the window.
        new MainWindowPlacement(*window, store.db(), timers, preferred);
        return window;
    }
    MainWindowPlacement& placementOf(QWidget& window) { return *window.findChild<MainWindowPlacement*>(); }
    std::optional<QString> stored()
    {
        return test::await(store->getValue(QString::fromLatin1(MainWindowPlacement::storeKey)));
    }

    test::TempStore store;
    test::FakeTimerFactory timers;
};

TEST_F(MainWindowPlacementTest, SizePlaceAndMaximisedStateComeBackAtTheNextStart)
{
    auto first = startWindow();
    test::await(placementOf(*first).showPlaced());
    ASSERT_TRUE(first->isVisible());
    const QRect screen = first->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(first->geometry())) << "fitted at the first start";

    first->setGeometry(QRect(screen.topLeft() + QPoint(30, 60), QSize(500, 520)));
    // Delivers the pending move and resize events before the clock moves, so that the delayed save
    // has been requested by then.
    QCoreApplication::processEvents();
    timers.advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(test::waitUntil([&] { return stored().has_value(); }));
    first->showMaximized();
    QCoreApplication::processEvents();
    // The clock is not advanced after this, so hiding alone must get the maximised flag written.
    first->hide();
    ASSERT_TRUE(test::waitUntil([&] { return stored() && stored()->endsWith(u",1"); }));
    first.reset();

    auto second = startWindow();
    test::await(placementOf(*second).showPlaced());
    EXPECT_TRUE(second->isMaximized());
    // The remembered geometry is the normal one, not the maximised one, so un-maximising can
    // return to it.
    EXPECT_EQ(placementOf(*second).current().geometry,
              QRect(screen.topLeft() + QPoint(30, 60), QSize(500, 520)));
}

TEST_F(MainWindowPlacementTest, AnUnreadablePlaceOpensFitted)
{
    test::await(store->setValue(QString::fromLatin1(MainWindowPlacement::storeKey), QStringLiteral("wide")));
    auto window = startWindow();
    test::await(placementOf(*window).showPlaced());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMaximized());
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->geometry()));
}

} // namespace
} // namespace tavrik::ui
