#pragma once

#include <QDateTime>

namespace tavrik {

// Every "now" of the application comes from here, so tests can move time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }

    static SystemClock& instance()
    {
        static SystemClock clock;
        return clock;
    }
};

} // namespace tavrik
