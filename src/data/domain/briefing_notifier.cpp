/*
 * Waits for the briefing to settle before passing it to the reminders: each call with an enabled
 * schedule replaces the pending one, so only the last data is used.
 */
#include "data/domain/briefing_notifier.h"

#include <QDebug>
#include <QPointer>

#include <chrono>

namespace tavrik::domain {
namespace {

constexpr std::chrono::milliseconds notificationDelay{2000};
const QString notificationFailurePrefix = QStringLiteral("briefing notification failed: ");

} // namespace

BriefingNotifier::BriefingNotifier(TimerFactory& timers)
    : m_timer(timers.create())
{
}

BriefingNotifier& BriefingNotifier::instance()
{
    // Never destroyed: its timer must not outlive the application object at exit.
    static BriefingNotifier* notifier = new BriefingNotifier(QtTimerFactory::instance());
    return *notifier;
}

void BriefingNotifier::scheduleNotification(const WorkSchedule& schedule, Reminders& reminders,
                                            const BriefingData& data)
{
    if (!schedule.enabled)
        return;
    m_timer->stop();
    // The schedule and the data are copied, as the caller's may be gone when the timer fires. The
    // reminders are only watched: if they are destroyed in the meantime, nothing happens.
    m_timer->start(notificationDelay, [reminders = QPointer<Reminders>(&reminders), schedule, data] {
        if (!reminders)
            return;
        // The lines are made when messages are handed in, so they follow the language of those
        // messages.
        reminders
            ->scheduleWorkday(schedule,
                              [data](const AppLocalizations& messages) { return data.lines(messages); })
            .onFailed([](const std::exception& error) {
                qDebug().noquote() << notificationFailurePrefix + QString::fromUtf8(error.what());
            });
    });
}

} // namespace tavrik::domain
