#pragma once

#include "features/shared/motion_environment.h"

#include <chrono>
#include <functional>
#include <memory>

namespace tavrik::ui {

// Calls back about sixty times a second with the time since it was started.
class FrameTicker final {
public:
    using Tick = std::function<void(std::chrono::milliseconds elapsed)>;

    explicit FrameTicker(Tick onTick, const MotionEnvironment& environment = motionEnvironment());

    void start();
    void stop();
    bool isRunning() const { return m_timer->isActive(); }

private:
    Tick m_onTick;
    std::function<std::chrono::milliseconds()> m_steadyNow;
    std::unique_ptr<Timer> m_timer;
    std::chrono::milliseconds m_startedAt{0};
};

} // namespace tavrik::ui
