/*
 * Follows one pointer gesture and tells at its release whether it expands the bubble. A press
 * starts afresh, moves collect samples and fix the direction once, and the release adds a last
 * sample before judging. m_start marks a gesture in progress; without it, moves and releases do
 * nothing.
 */
#include "overlay/bubble_gesture.h"

#include <cmath>

namespace tavrik::overlay {

void BubbleGesture::press(QPointF position, qint64 timeMs)
{
    m_start = position;
    m_samples = {{position, timeMs}};
    m_dragging = false;
    m_horizontal = false;
}

void BubbleGesture::move(QPointF position, qint64 timeMs)
{
    if (!m_start)
        return;
    m_samples.push_back({position, timeMs});
    if (m_dragging)
        return;
    const QPointF moved = position - *m_start;
    if (std::hypot(moved.x(), moved.y()) <= slop)
        return;
    // The direction in which the pointer first leaves the slop decides what kind of drag this is.
    m_dragging = true;
    m_horizontal = std::abs(moved.x()) >= std::abs(moved.y());
}

bool BubbleGesture::release(QPointF position, qint64 timeMs)
{
    if (!m_start)
        return false;
    // Counted as a move too, so a jump beyond the slop that only the release reports is still a
    // drag.
    move(position, timeMs);
    m_start.reset();
    m_endSpeed = m_dragging ? horizontalSpeed() : 0.0;
    if (!m_dragging)
        return true;
    return m_horizontal && std::abs(m_endSpeed) > flingSpeed;
}

double BubbleGesture::horizontalSpeed() const
{
    const Sample& last = m_samples.back();
    const Sample* first = &last;
    // Walks back to the oldest sample within the window: 12 pixels in 100 ms make 120 per second,
    // a fling.
    for (auto sample = m_samples.rbegin(); sample != m_samples.rend(); ++sample) {
        if (last.timeMs - sample->timeMs > speedWindowMs)
            break;
        first = &*sample;
    }
    const qint64 elapsed = last.timeMs - first->timeMs;
    // A lone sample or equal times would otherwise divide by zero.
    if (elapsed <= 0)
        return 0.0;
    return (last.position.x() - first->position.x()) * 1000.0 / double(elapsed);
}

} // namespace tavrik::overlay
