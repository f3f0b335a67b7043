/*
 * Stands in for the system's notifications by recording in memory what is shown, scheduled and
 * cancelled. Fields set by the test make calls fail or hold initialization open; otherwise the
 * futures returned have already finished. Time does not deliver anything by itself: a test moves
 * the clock, then calls deliverDue() to turn due entries into shown ones.
 */
#include "fake_notification_service.h"

namespace tavrik::test {

QFuture<void> FakeNotificationService::initialize(const notify::NotificationSetup& given,
                                                  ResponseHandler onResponse)
{
    // Counted before the failure check, so failed attempts are included.
    ++initializeCount;
    if (failInitialize)
        return notify::failedNotificationFuture(QStringLiteral("no notification server"));
    setup = given;
    m_onResponse = std::move(onResponse);
    if (!holdInitialize)
        return QtFuture::makeReadyFuture();
    // The setup and the handler are already stored here; only the answer is held back until
    // answerInitialize().
    m_heldInitialize = std::make_shared<QPromise<void>>();
    m_heldInitialize->start();
    return m_heldInitialize->future();
}

void FakeNotificationService::answerInitialize()
{
    // Taking the promise out of the member makes a second call do nothing.
    if (auto held = std::exchange(m_heldInitialize, nullptr))
        held->finish();
}

QFuture<void> FakeNotificationService::show(const notify::Notification& notification)
{
    if (failingIds.contains(notification.id))
        return notify::failedNotificationFuture(QStringLiteral("refused %1").arg(notification.id));
    shown.push_back(notification);
    return QtFuture::makeReadyFuture();
}

QFuture<void> FakeNotificationService::schedule(const notify::Notification& notification, const QDateTime& at)
{
    if (failingIds.contains(notification.id))
        return notify::failedNotificationFuture(QStringLiteral("refused %1").arg(notification.id));
    // A time equal to now is accepted; only earlier ones are refused.
    if (at < m_clock.now())
        return notify::failedNotificationFuture(QStringLiteral("the time lies in the past"));
    ++scheduleCount;
    // Scheduling an id again replaces its entry, yet scheduleCount still goes up.
    scheduled[notification.id] = {notification, at};
    return QtFuture::makeReadyFuture();
}

QFuture<void> FakeNotificationService::cancel(int id)
{
    // Recorded even when nothing is scheduled under that id.
    cancelled.push_back(id);
    scheduled.erase(id);
    return QtFuture::makeReadyFuture();
}

QFuture<QList<notify::Notification>> FakeNotificationService::pendingNotifications()
{
    if (failPendingLookup)
        return notify::failedNotificationFuture<QList<notify::Notification>>(
            QStringLiteral("lookup refused"));
    QList<notify::Notification> pending;
    for (const auto& [id, entry] : scheduled)
        pending << entry.notification;
    return QtFuture::makeReadyFuture(pending);
}

int FakeNotificationService::deliverDue()
{
    int delivered = 0;
    for (auto it = scheduled.begin(); it != scheduled.end();) {
        // An entry for 9:00 is delivered once the clock reads 9:00. Only a kept entry advances the
        // iterator here, as erase() already returns the next one.
        if (it->second.at > m_clock.now()) {
            ++it;
            continue;
        }
        shown.push_back(it->second.notification);
        it = scheduled.erase(it);
        ++delivered;
    }
    return delivered;
}

void FakeNotificationService::respond(const notify::NotificationResponse& response)
{
    if (m_onResponse)
        m_onResponse(response);
}

} // namespace tavrik::test
