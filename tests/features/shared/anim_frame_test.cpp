/*
 * Checks the pure functions behind the moving illustrations: animFrame turns a kind of motion and
 * a time into an offset, a rotation, a scale and an opacity, and wave gives the eased swing
 * between -1 and 1. Neither keeps state, so each check is a plain call compared with a number.
 */
#include "features/shared/anim_frame.h"

#include <gtest/gtest.h>

#include <cmath>

using tavrik::ui::AnimFrame;
using tavrik::ui::animFrame;
using tavrik::ui::wave;

namespace {

// Five degrees in radians, 5 * pi / 180. The 0.0349 in the "float" rows is two degrees in the same
// way.
constexpr double fiveDegrees = 0.08726646259971647;

struct PoseCase {
    const char* kind;
    double t;
    AnimFrame expected;
};

TEST(AnimFrameTest, PosesAtTheTurningPointsOfEachLoop)
{
    // Fields that are not named keep the defaults of AnimFrame and are compared as well, so a
    // "swing" that also moved or faded would fail. "spin" is expected to give the untouched
    // default frame.
    const PoseCase cases[] = {
        {"swing", 0.0, {.rotation = -fiveDegrees}},
        {"swing", 3.2, {.rotation = fiveDegrees}},
        {"swing", 6.4, {.rotation = -fiveDegrees}},
        {"swing", 1.6, {.rotation = 0}},
        {"float", 0.0, {.offsetY = -7, .rotation = -0.03490658503988659}},
        {"float", 3.6, {.offsetY = 7, .rotation = 0.03490658503988659}},
        {"hover", 3.0, {.offsetY = 6}},
        {"rise", 0.0, {.offsetY = 14, .opacity = 0}},
        {"rise", 1.3, {.offsetY = 0, .opacity = 1}},
        {"pop", 0.4, {.scale = 1}},
        {"pop", 2.0, {.scale = 1}},
        {"pop", 3.9, {.scale = 0.0001}},
        {"pop", 0.0, {.scale = 0.0001}},
        {"spin", 2.0, {}},
    };
    for (const PoseCase& c : cases) {
        const AnimFrame frame = animFrame(QString::fromLatin1(c.kind), c.t);
        const QString where = QStringLiteral("%1 at %2").arg(QLatin1String(c.kind)).arg(c.t);
        EXPECT_NEAR(frame.offsetY, c.expected.offsetY, 1e-9) << where.toStdString();
        EXPECT_NEAR(frame.rotation, c.expected.rotation, 1e-9) << where.toStdString();
        EXPECT_NEAR(frame.scale, c.expected.scale, 1e-9) << where.toStdString();
        EXPECT_NEAR(frame.opacity, c.expected.opacity, 1e-9) << where.toStdString();
    }
}

TEST(AnimFrameTest, PopOvershootsWhileGrowingAndShrinksBeforeVanishing)
{
    double largest = 0;
    // Steps through the growing phase, which is over at 0.4, where the table above expects a scale
    // of exactly 1.
    for (double t = 0; t < 0.4; t += 0.01)
        largest = std::max(largest, animFrame(QStringLiteral("pop"), t).scale);
    EXPECT_GT(largest, 1.0);
    const double shrinking = animFrame(QStringLiteral("pop"), 3.6).scale;
    EXPECT_GT(shrinking, 0.0001);
    EXPECT_LT(shrinking, 1.0);
}

TEST(AnimFrameTest, WaveWrapsNegativeTimesAndEasesAtBothEnds)
{
    // With a half-period of 3.2 the loop is 6.4 long, so -3.2 is the same moment as 3.2, and 9.6
    // is too.
    EXPECT_NEAR(wave(-3.2, 3.2), 1.0, 1e-9);
    EXPECT_NEAR(wave(-6.4, 3.2), -1.0, 1e-9);
    EXPECT_NEAR(wave(9.6, 3.2), 1.0, 1e-9);
    // Symmetric around the middle of each half-period.
    EXPECT_NEAR(wave(1.6, 3.2), 0.0, 1e-9);
    EXPECT_NEAR(wave(0.8, 3.2), -wave(2.4, 3.2), 1e-9);
    // Slow at the ends: the first tenth covers much less than a tenth of the way.
    EXPECT_LT(wave(0.32, 3.2) + 1, 0.1);
    // A delay only shifts the phase, so a part delayed past its start is mid-loop, not frozen.
    EXPECT_NEAR(animFrame(QStringLiteral("rise"), -1.3).offsetY, 0.0, 1e-9);
}

} // namespace
