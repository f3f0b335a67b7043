#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <array>
#include <optional>
#include <random>

namespace tavrik::ui {

// One piece of confetti, fixed when made; its flight is computed from the time alone.
struct ConfettiPiece {
    QPointF origin;     // fractions of the view's width and height
    double speedX = 0;  // view heights per second
    double speedY = 0;  // view heights per second, upwards
    double delay = 0;   // seconds
    int colorIndex = 0; // 0 to 7
    double width = 0;   // logical pixels
    double height = 0;  // logical pixels
    double spin = 0;    // radians per second
    double phase = 0;   // radians
    double sway = 0;    // logical pixels
    int shape = 0;      // 0 rectangle, 1 ellipse, 2 streamer

    // A piece launched from the bottom-left, bottom-right or bottom centre by index.
    static ConfettiPiece random(std::mt19937& source, int index);
};

// Where a piece is, t seconds into the burst, in a view of that size.
struct PiecePose {
    QPointF position;
    double angle = 0; // radians
    double flip = 1;  // the share of its width that faces the viewer, 0.25 to 1
};

// None before the piece's delay and once it has fallen out below the view.
std::optional<PiecePose> piecePose(const ConfettiPiece& piece, double t, QSizeF view);

// The accent first, then seven fixed colours.
std::array<QColor, 8> confettiColors(const QColor& accent);

// The whole burst's opacity: full, then a fade over its last 0.6 s.
double confettiOpacity(double t);
// The message card's opacity: hidden for 0.15 s, faded in over 0.3 s, and fading out with the burst.
double cardOpacity(double t);

inline constexpr double burstSeconds = 3.2;

} // namespace tavrik::ui
