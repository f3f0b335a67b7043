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
    std::chrono::milliseconds now() const { return m_now; }

private:
    class FakeTimer;
    friend class FakeTimer;
    std::chrono::milliseconds m_now{0};
    std::vector<FakeTimer*> m_timers;
};

} // namespace tavrik::test
