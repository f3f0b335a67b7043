/*
 * Measures how long the event loop was held up: a zero-interval timer ticks as the loop turns, and
 * each tick compares the clock with the previous one.
 */
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace tavrik::bench {

// The longest gap between two turns of the event loop while it runs.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_longestNs = 0;
        m_clock.start();
        m_lastNs = 0;
        m_timer.start();
    }
    qint64 stopNs()
    {
        // The stretch since the last tick counts too, so a stall that ends just before the stop is
        // not lost.
        tick();
        m_timer.stop();
        return m_longestNs;
    }
    double stopMs() { return double(stopNs()) / 1e6; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longestNs = std::max(m_longestNs, now - m_lastNs);
        m_lastNs = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
};

} // namespace tavrik::bench
