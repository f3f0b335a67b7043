#pragma once

#include <QPointF>

#include <optional>
#include <vector>

namespace tavrik::overlay {

// Tells a tap and a quick horizontal fling of the bubble from a drag that only moves it. Positions are
// on the screen, in logical pixels, so that the window moving under the pointer does not count; times
// are the events' milliseconds.
class BubbleGesture final {
public:
    // Movement up to this many pixels is still a tap.
    static constexpr double slop = 8.0;
    // A horizontal drag that ends faster than this, in pixels per second, expands the bubble.
    static constexpr double flingSpeed = 80.0;
    // The speed at the end is measured over this last stretch of the drag.
    static constexpr qint64 speedWindowMs = 100;

    void press(QPointF position, qint64 timeMs);
    void move(QPointF position, qint64 timeMs);
    // True when the gesture that ends here expands the bubble.
    bool release(QPointF position, qint64 timeMs);

    // The horizontal speed at the end of the last drag, in pixels per second.
    double endSpeed() const { return m_endSpeed; }

private:
    struct Sample {
        QPointF position;
        qint64 timeMs;
    };
    double horizontalSpeed() const;

    std::optional<QPointF> m_start;
    std::vector<Sample> m_samples;
    bool m_dragging = false;
    bool m_horizontal = false;
    double m_endSpeed = 0.0;
};

} // namespace tavrik::overlay
