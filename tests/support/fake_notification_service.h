#pragma once

#include "platform/clock.h"
#include "platform/notify/notification_service.h"

#include <QPromise>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace tavrik::test {

// Records what the application asks of the desktop's notifications and lets a test answer as the user.
class FakeNotificationService final : public notify::NotificationService {
public:
    explicit FakeNotificationService(const Clock& clock)
        : m_clock(clock)
    {
    }

    struct Scheduled {
        notify::Notification notification;
        QDateTime at;
    };

    QFuture<void> initialize(const notify::NotificationSetup& setup, ResponseHandler onResponse) override;
    QFuture<void> show(const notify::Notification& notification) override;
    QFuture<void> schedule(const notify::Notification& notification, const QDateTime& at) override;
    QFuture<void> cancel(int id) override;
    QFuture<QList<notify::Notification>> pendingNotifications() override;

    // Answers as the user would, through the handler given at initialisation.
    void respond(const notify::NotificationResponse& response);
    // Shows what has fallen due by the clock, as the desktop's notification server does; returns how many.
    int deliverDue();

    // Failures to report: of the initialisation, of the pending list, and of showing or scheduling an id.
    bool failInitialize = false;
    // Leaves the initialisation unanswered until answerInitialize(), as a server on the bus that takes
    // its time.
    bool holdInitialize = false;
    void answerInitialize();
    bool failPendingLookup = false;
    std::set<int> failingIds;

    int initializeCount = 0;
    int scheduleCount = 0;
    std::optional<notify::NotificationSetup> setup;
    std::vector<notify::Notification> shown;
    std::map<int, Scheduled> scheduled;
    std::vector<int> cancelled;

private:
    const Clock& m_clock;
    ResponseHandler m_onResponse;
    std::shared_ptr<QPromise<void>> m_heldInitialize;
};

} // namespace tavrik::test
