/*
 * Runs a repeating 16 ms timer and reports the time since start() from the steady clock rather
 * than by counting ticks, so a late or dropped tick does not slow an animation.
 */
#include "features/shared/frame_ticker.h"

namespace tavrik::ui {

namespace {
constexpr std::chrono::milliseconds frameInterval{16};
} // namespace

FrameTicker::FrameTicker(Tick onTick, const MotionEnvironment& environment)
    : m_onTick(std::move(onTick))
    , m_steadyNow(environment.steadyNow)
    , m_timer(environment.timers->create())
{
    m_timer->setRepeating(true);
}

void FrameTicker::start()
{
    m_startedAt = m_steadyNow();
    m_timer->start(frameInterval, [this] { m_onTick(m_steadyNow() - m_startedAt); });
}

void FrameTicker::stop()
{
    m_timer->stop();
}

} // namespace tavrik::ui
