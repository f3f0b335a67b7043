/*
 * Keeps a virtual clock and a list of the live timers that read it. A timer joins its factory's
 * list when built and leaves it when destroyed; start() stamps a due time from the factory's
 * present time. advance() moves the clock from one due time to the next and runs the callbacks on
 * the caller's stack.
 */
#include "fake_timers.h"

#include <algorithm>

namespace tavrik::test {

class FakeTimerFactory::FakeTimer final : public Timer {
public:
    explicit FakeTimer(FakeTimerFactory* owner)
        : m_owner(owner)
    {
        m_owner->m_timers.push_back(this);
    }
    // Reaches into the factory's list, so the factory must outlive its timers.
    ~FakeTimer() override { std::erase(m_owner->m_timers, this); }

    void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) override
    {
        m_interval = interval;
        m_due = m_owner->m_now + interval;
        m_onTimeout = std::move(onTimeout);
        m_active = true;
        ++m_owner->m_starts;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setRepeating(bool repeating) override { m_repeating = repeating; }

    FakeTimerFactory* m_owner;
    std::chrono::milliseconds m_interval{0};
    std::chrono::milliseconds m_due{0};
    std::function<void()> m_onTimeout;
    bool m_active = false;
    bool m_repeating = false;
};

std::unique_ptr<Timer> FakeTimerFactory::create()
{
    return std::make_unique<FakeTimer>(this);
}

void FakeTimerFactory::advance(std::chrono::milliseconds span)
{
    const auto end = m_now + span;
    for (;;) {
        // Searched afresh each round, since a callback may create, start, stop or destroy timers.
        // Among equal due times the one created first wins.
        FakeTimer* next = nullptr;
        for (FakeTimer* timer : m_timers) {
            if (timer->m_active && timer->m_due <= end && (!next || timer->m_due < next->m_due))
                next = timer;
        }
        if (!next)
            break;
        m_now = next->m_due;
        // Counted on from the due time, not from the end of the span: a repeating 10 ms timer
        // started at 0 fires at 10, 20 and 30 in advance(35). A zero interval fires once, or the
        // loop would never end.
        if (next->m_repeating && next->m_interval.count() > 0)
            next->m_due += next->m_interval;
        else
            next->m_active = false;
        // The callback may restart or delete the timer, so take a copy first.
        auto callback = next->m_onTimeout;
        if (callback)
            callback();
    }
    m_now = end;
}

int FakeTimerFactory::activeCount() const
{
    return int(std::count_if(m_timers.begin(), m_timers.end(), [](FakeTimer* t) { return t->m_active; }));
}

} // namespace tavrik::test
