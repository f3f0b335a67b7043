/*
 * Computes the pose of a moving part purely from a kind and a time, with no state kept between
 * calls, so a frame can be asked for at any time and in any order. Swinging and floating kinds go
 * through wave, while rise and pop work on their position within a cycle. The easing curves all
 * come from cubicBezierEasing.
 */
#include "features/shared/anim_frame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavrik::ui {

namespace {

constexpr double radiansPerDegree = std::numbers::pi / 180.0;

double easeInOut(double x)
{
    return cubicBezierEasing(0.42, 0, 0.58, 1, x);
}

double easeIn(double x)
{
    return cubicBezierEasing(0.42, 0, 1, 1, x);
}

double backOut(double x)
{
    return cubicBezierEasing(0.175, 0.885, 0.32, 1.275, x);
}

// Where t falls within its cycle, from 0 to 1; negative times wrap like any other.
double cyclePosition(double t, double cycle)
{
    return t / cycle - std::floor(t / cycle);
}

// Over the 4 second cycle the part grows until 0.4 s, stays at full size until 3.4 s, shrinks
// until 3.8 s and stays tiny for the rest. backOut has a control y of 1.275, so the growth
// overshoots 1 before settling.
double popScale(double t)
{
    const double phase = cyclePosition(t, 4.0);
    double scale = 0;
    if (phase < 0.1)
        scale = backOut(phase / 0.1);
    else if (phase < 0.85)
        scale = 1;
    else if (phase < 0.95)
        scale = 1 - easeIn((phase - 0.85) / 0.1);
    // Never quite 0, so the painter's transform stays invertible.
    return std::max(scale, 0.0001);
}

} // namespace

double cubicBezierEasing(double x1, double y1, double x2, double y2, double x)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    const auto curve = [](double a, double b, double u) {
        const double v = 1 - u;
        return 3 * v * v * u * a + 3 * v * u * u * b + u * u * u;
    };
    // The curve's x grows monotonically with its parameter when both control x lie in 0…1, so halving
    // the interval always converges.
    double low = 0;
    double high = 1;
    // Finds the parameter whose x matches, as the curve gives x and y by parameter and not y by x.
    // Sixty halvings leave an interval of 2^-60, about the limit of a double.
    for (int i = 0; i < 60; ++i) {
        const double middle = (low + high) / 2;
        if (curve(x1, x2, middle) < x)
            low = middle;
        else
            high = middle;
    }
    return curve(y1, y2, (low + high) / 2);
}

double wave(double t, double halfPeriod)
{
    double c = std::fmod(t, 2 * halfPeriod);
    // fmod keeps the sign of t. With t = -1 and halfPeriod = 3.2, c goes from -1 to 5.4, then
    // 1.6875 half periods, which folds back to 0.3125.
    if (c < 0)
        c += 2 * halfPeriod;
    c /= halfPeriod;
    if (c > 1)
        c = 2 - c;
    return 2 * easeInOut(c) - 1;
}

AnimFrame animFrame(const QString& kind, double t)
{
    AnimFrame frame;
    if (kind == QLatin1String("swing")) {
        frame.rotation = wave(t, 3.2) * 5 * radiansPerDegree;
    } else if (kind == QLatin1String("float")) {
        const double w = wave(t, 3.6);
        frame.offsetY = 7 * w;
        frame.rotation = w * 2 * radiansPerDegree;
    } else if (kind == QLatin1String("hover")) {
        frame.offsetY = 6 * wave(t, 3.0);
    } else if (kind == QLatin1String("rise")) {
        const double phase = cyclePosition(t, 2.6);
        // Moves from 14 below to 14 above the resting place. The jump back at the cycle's end does
        // not show, as the opacity is 0 there.
        frame.offsetY = 14 - 28 * phase;
        frame.opacity = std::clamp(std::sin(std::numbers::pi * phase), 0.0, 1.0);
    } else if (kind == QLatin1String("pop")) {
        frame.scale = popScale(t);
    }
    return frame;
}

} // namespace tavrik::ui
