/*
 * Backs the Timer interface with QTimer, so timeouts arrive only while the timer's thread runs an
 * event loop; the shared factory is built on first use.
 */
#include "platform/timers.h"

#include <QTimer>

namespace tavrik {
namespace {

class QtTimer final : public Timer {
public:
    QtTimer()
    {
        // QTimer repeats by default, so one-shot has to be set here.
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_onTimeout)
                m_onTimeout();
        });
    }

    void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) override
    {
        // Starting an active timer begins its interval again, with this callback in place of the
        // earlier one.
        m_onTimeout = std::move(onTimeout);
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    void setRepeating(bool repeating) override { m_timer.setSingleShot(!repeating); }

private:
    QTimer m_timer;
    std::function<void()> m_onTimeout;
};

} // namespace

std::unique_ptr<Timer> QtTimerFactory::create()
{
    return std::make_unique<QtTimer>();
}

QtTimerFactory& QtTimerFactory::instance()
{
    static QtTimerFactory factory;
    return factory;
}

} // namespace tavrik
