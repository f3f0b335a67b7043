/*
 * Works out a burst of confetti as plain numbers, without drawing. ConfettiPiece::random fixes a
 * piece's values once, and piecePose derives its place from them and the time alone, so frames
 * need no state between them. The two opacity functions share one fade at the end.
 */
#include "features/motion/confetti.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavrik::ui {

namespace {

constexpr double degree = std::numbers::pi / 180.0;
constexpr double drag = 1.2;

// The origin is in fractions of the view, with y growing downwards; the angle is in degrees, with
// 90 straight up.
struct Launch {
    QPointF origin;
    double angle;
};

// Bottom-left, bottom-right, bottom centre.
constexpr std::array<Launch, 3> launches{{{{0.02, 1.0}, 60}, {{0.98, 1.0}, 120}, {{0.5, 1.0}, 90}}};

} // namespace

ConfettiPiece ConfettiPiece::random(std::mt19937& source, int index)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> colour(0, 7);
    std::uniform_int_distribution<int> shape(0, 2);
    // Pieces take the launches in turn; the index must not be negative.
    const Launch& launch = launches[std::size_t(index % 3)];
    ConfettiPiece piece;
    piece.origin = launch.origin;
    // Spreads 25 degrees to either side, so 60 gives 35 to 85.
    const double angle = (launch.angle + (unit(source) - 0.5) * 50) * degree;
    const double speed = 1.6 + unit(source);
    piece.speedX = std::cos(angle) * speed * 0.8;
    piece.speedY = std::sin(angle) * speed;
    piece.delay = unit(source) * 0.35;
    piece.colorIndex = colour(source);
    piece.width = 6 + 6 * unit(source);
    piece.height = 8 + 8 * unit(source);
    piece.spin = (unit(source) - 0.5) * 12;
    piece.phase = unit(source) * 2 * std::numbers::pi;
    piece.sway = 6 + 10 * unit(source);
    piece.shape = shape(source);
    return piece;
}

std::optional<PiecePose> piecePose(const ConfettiPiece& piece, double t, QSizeF view)
{
    const double tau = t - piece.delay;
    if (tau <= 0)
        return std::nullopt;
    // Launched upwards against a gravity of one view height per second squared, under linear drag.
    const double k = (1 - std::exp(-drag * tau)) / drag;
    const double h = view.height();
    const double y = piece.origin.y() * h - ((piece.speedY + 1 / drag) * k - tau / drag) * h;
    // The margin of 20 exceeds the largest piece height, 16.
    if (y > h + 20)
        return std::nullopt;
    // The launch scales with the height so that the spread does not depend on the width.
    const double x =
        piece.origin.x() * view.width() + piece.speedX * k * h + std::sin(3 * tau + piece.phase) * piece.sway;
    // The lower bound keeps a piece seen edge-on from vanishing.
    const double flip = std::clamp(std::abs(std::cos(6 * tau + piece.phase)), 0.25, 1.0);
    return PiecePose{.position = {x, y}, .angle = piece.spin * tau + piece.phase, .flip = flip};
}

std::array<QColor, 8> confettiColors(const QColor& accent)
{
    return {accent,           QColor(0xF43F5E), QColor(0xF97316), QColor(0xFACC15),
            QColor(0x22C55E), QColor(0x06B6D4), QColor(0x8B5CF6), QColor(0xEC4899)};
}

double confettiOpacity(double t)
{
    if (t < 2.6)
        return 1;
    return std::clamp((burstSeconds - t) / 0.6, 0.0, 1.0);
}

// Fades in from 0.15 to 0.45, so 0.3 gives one half, then fades out with the confetti.
double cardOpacity(double t)
{
    if (t <= 0.15)
        return 0;
    return confettiOpacity(t) * std::clamp((t - 0.15) / 0.3, 0.0, 1.0);
}

} // namespace tavrik::ui
