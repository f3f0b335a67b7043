#pragma once

#include "fake_timers.h"

#include "features/shared/motion_environment.h"
#include "features/shared/reduced_motion.h"

namespace tavrik::test {

class FakeReducedMotion final : public ui::ReducedMotion {
public:
    bool isReduced() const override { return m_reduced; }
    void set(bool reduced)
    {
        m_reduced = reduced;
        emit changed();
    }

private:
    bool m_reduced = false;
};

// Moving views made while it lives run on the given virtual timers, and their time is the timers' time.
class VirtualMotion {
public:
    explicit VirtualMotion(FakeTimerFactory& timers)
        : m_previous(ui::replaceMotionEnvironment(ui::MotionEnvironment{
              .timers = &timers, .steadyNow = [&timers] { return timers.now(); }, .reducedMotion = &reduced}))
    {
    }
    ~VirtualMotion() { ui::replaceMotionEnvironment(m_previous); }
    VirtualMotion(const VirtualMotion&) = delete;
    VirtualMotion& operator=(const VirtualMotion&) = delete;

    FakeReducedMotion reduced;

private:
    std::optional<ui::MotionEnvironment> m_previous;
};

} // namespace tavrik::test
