#pragma once

#include <QString>

namespace tavrik::ui {

// The pose of one moving part of an illustration at one instant.
struct AnimFrame {
    double offsetY = 0;  // viewBox units, positive downwards
    double rotation = 0; // radians, clockwise on screen
    double scale = 1;
    double opacity = 1;

    bool operator==(const AnimFrame&) const = default;
};

// The pose of a part moving by that kind ("swing", "float", "hover", "rise", "pop") t seconds into its
// loop; any other kind stands still.
AnimFrame animFrame(const QString& kind, double t);

// From -1 to +1 in halfPeriod seconds and back again, slowing at both ends.
double wave(double t, double halfPeriod);

// The CSS-style cubic Bézier easing through (0, 0), (x1, y1), (x2, y2), (1, 1) at progress x.
double cubicBezierEasing(double x1, double y1, double x2, double y2, double x);

} // namespace tavrik::ui
