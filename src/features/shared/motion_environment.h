#pragma once

#include "platform/timers.h"

#include <chrono>
#include <functional>
#include <optional>

namespace tavrik::ui {

class ReducedMotion;

// What moving views need from the platform: frame timers, a steady time source and the desktop's
// reduced-animation preference. One per process; tests put in virtual time and a preference of their own.
struct MotionEnvironment {
    TimerFactory* timers = nullptr;
    std::function<std::chrono::milliseconds()> steadyNow;
    ReducedMotion* reducedMotion = nullptr;
};

const MotionEnvironment& motionEnvironment();
// Whether the desktop asks for reduced animation now.
bool motionReduced();
// Views made afterwards use the given environment, or the system's when none is given. Returns the one
// it replaces, none when that was the system's.
std::optional<MotionEnvironment> replaceMotionEnvironment(std::optional<MotionEnvironment> environment);

} // namespace tavrik::ui
