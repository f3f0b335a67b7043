/*
 * Supplies the process-wide timers, clock and reduced-motion preference. A replacement takes
 * precedence; otherwise the system environment is built on first use and kept.
 */
#include "features/shared/motion_environment.h"

#include "features/shared/reduced_motion.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <utility>

namespace tavrik::ui {

namespace {

MotionEnvironment systemEnvironment()
{
    // Static so that the clock lambda can use it without a capture. It starts once, and only
    // differences between its readings matter.
    static QElapsedTimer steady;
    steady.start();
    // Owned by the application object so that its gsettings processes end before the process does.
    return {.timers = &QtTimerFactory::instance(),
            .steadyNow = [] { return std::chrono::milliseconds(steady.elapsed()); },
            .reducedMotion = new GnomeReducedMotion(QCoreApplication::instance())};
}

// Replaced by tests; none means the system's.
std::optional<MotionEnvironment>& currentEnvironment()
{
    static std::optional<MotionEnvironment> environment;
    return environment;
}

// The first call must come after the application object exists, since that object becomes the
// preference's parent.
const MotionEnvironment& system()
{
    static const MotionEnvironment environment = systemEnvironment();
    return environment;
}

} // namespace

// The reference may point at the replaceable environment, so users copy what they keep, as
// FrameTicker does with steadyNow.
const MotionEnvironment& motionEnvironment()
{
    const auto& current = currentEnvironment();
    return current ? *current : system();
}

std::optional<MotionEnvironment> replaceMotionEnvironment(std::optional<MotionEnvironment> environment)
{
    return std::exchange(currentEnvironment(), std::move(environment));
}

bool motionReduced()
{
    const ReducedMotion* reduced = motionEnvironment().reducedMotion;
    return reduced && reduced->isReduced();
}

} // namespace tavrik::ui
