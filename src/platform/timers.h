#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tavrik {

// A restartable one-shot or repeating timer. Tests swap the factory for one that advances virtual time.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setRepeating(bool repeating) = 0;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> create() = 0;
};

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<Timer> create() override;
    static QtTimerFactory& instance();
};

} // namespace tavrik
