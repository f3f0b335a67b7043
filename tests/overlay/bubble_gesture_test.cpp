/*
 * Feeds BubbleGesture made-up pointer positions and times, so speeds are exact and no test waits.
 * A press starts a gesture, moves add to it, and release() answers whether the bubble should
 * expand: yes for a tap or a fast sideways end, no for the rest.
 */
#include "overlay/bubble_gesture.h"

#include <gtest/gtest.h>

namespace tavrik::overlay {
namespace {

struct Drag {
    const char* name;
    QPointF by;        // the whole way the pointer goes
    qint64 durationMs; // at an even pace, one step every 16 ms
    qint64 holdMs;     // still at the end before the release
    bool expands;
};

bool run(const Drag& drag)
{
    BubbleGesture gesture;
    const QPointF start(500, 300);
    gesture.press(start, 1000);
    // At least one step, so that a tap of 0 ms does not divide by zero.
    const int steps = std::max<int>(1, int(drag.durationMs / 16));
    for (int i = 1; i <= steps; ++i)
        gesture.move(start + drag.by * (double(i) / steps), 1000 + drag.durationMs * i / steps);
    const qint64 end = 1000 + drag.durationMs + drag.holdMs;
    // The extra move at the same spot tells the gesture that the pointer stood still, which brings
    // the end speed down before the release.
    if (drag.holdMs > 0)
        gesture.move(start + drag.by, end);
    return gesture.release(start + drag.by, end);
}

TEST(BubbleGestureTest, ATapOrAQuickHorizontalFlingExpandsAndASlowDragOnlyMoves)
{
    const Drag drags[] = {
        {"tap", {0, 0}, 0, 0, true},
        {"tap that trembles within the slop", {5, -4}, 64, 0, true},
        {"quick to the right", {200, 10}, 240, 0, true},
        {"quick to the left", {-200, 0}, 240, 0, true},
        {"slow to the right, 40 px/s", {200, 0}, 5000, 0, false},
        {"just above the threshold, 90 px/s", {90, 0}, 1000, 0, true},
        {"just below the threshold, 70 px/s", {70, 0}, 1000, 0, false},
        {"quick but upwards", {10, -200}, 240, 0, false},
        {"quick, then held still before letting go", {200, 0}, 240, 200, false},
    };
    for (const Drag& drag : drags)
        EXPECT_EQ(run(drag), drag.expands) << drag.name;
}

TEST(BubbleGestureTest, TheSpeedIsTheLastStretchsAndAReleaseWithoutPressDoesNothing)
{
    BubbleGesture gesture;
    EXPECT_FALSE(gesture.release({0, 0}, 10));
    // Slow for two seconds, then a quick last stretch: only the end counts.
    gesture.press({0, 0}, 0);
    // This stretch covers 20 px in 2 s, 10 px/s. The next runs at 0.5 px/ms, 500 px/s; averaged
    // over the whole way the speed would be only about 33 px/s, too slow to expand.
    for (int t = 16; t <= 2000; t += 16)
        gesture.move({t / 100.0, 0}, t);
    for (int t = 2016; t <= 2100; t += 16)
        gesture.move({20 + (t - 2000) * 0.5, 0}, t);
    EXPECT_TRUE(gesture.release({20 + 100 * 0.5, 0}, 2100));
    EXPECT_NEAR(gesture.endSpeed(), 500, 60);
}

} // namespace
} // namespace tavrik::overlay
