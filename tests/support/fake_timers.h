#pragma once

#include "platform/timers.h"

#include <vector>

namespace tavrik::test {

// Timers on a virtual clock: nothing fires until the test advances time.
class FakeTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<Timer> create() override;
    // Fires every timer that falls due within the span, in order of their due times.
    void advance(std::chrono::milliseconds span);
    int activeCount() const;
    // How many times a timer was started or restarted: code that restarts a timer on each sign of life
    // shows it here.
    int starts() const { return m_starts; }
    std::chrono::milliseconds now() const { return m_now; }

private:
    class FakeTimer;
    friend class FakeTimer;
    std::chrono::milliseconds m_now{0};
    int m_starts = 0;
    std::vector<FakeTimer*> m_timers;
};

} // namespace tavrik::test
