#pragma once

#include "platform/clock.h"
#include "platform/notify/notification_service.h"
#include "platform/timers.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <map>
#include <memory>

namespace tavrik::notify {

// Notifications through the desktop's notification server (org.freedesktop.Notifications on the
// session bus). The server shows only what is due now, so scheduled notifications wait on our own timer
// while the application runs; the application arms them again at every start.
class DBusNotificationService final : public QObject, public NotificationService {
    Q_OBJECT
public:
    DBusNotificationService(QDBusConnection bus, const Clock& clock, TimerFactory& timers,
                            QObject* parent = nullptr);
    ~DBusNotificationService() override;

    // The process-wide service on the session bus.
    static DBusNotificationService& instance();

    QFuture<void> initialize(const NotificationSetup& setup, ResponseHandler onResponse) override;
    QFuture<void> show(const Notification& notification) override;
    QFuture<void> schedule(const Notification& notification, const QDateTime& at) override;
    QFuture<void> cancel(int id) override;
    QFuture<QList<Notification>> pendingNotifications() override;

private slots:
    void onActionInvoked(uint serverId, const QString& actionKey);
    void onNotificationReplied(uint serverId, const QString& text);
    void onNotificationClosed(uint serverId, uint reason);

private:
    struct Scheduled {
        Notification notification;
        QDateTime at;
    };
    struct Shown {
        uint serverId = 0;
        Notification notification;
    };

    bool connectSignals();
    QFuture<void> send(const Notification& notification);
    void closeOnServer(uint serverId);
    void armTimer();
    void showDue();
    const Shown* shownWithServerId(uint serverId) const;
    void respond(const NotificationResponse& response);

    QDBusConnection m_bus;
    const Clock& m_clock;
    std::unique_ptr<Timer> m_timer;
    NotificationSetup m_setup;
    ResponseHandler m_onResponse;
    QStringList m_capabilities;
    bool m_signalsConnected = false;
    std::map<int, Scheduled> m_scheduled;
    std::map<int, Shown> m_shown;
    // The latest show or cancel of each id whose show still awaits the server's answer.
    std::map<int, quint64> m_inFlight;
    quint64 m_generation = 0;
};

} // namespace tavrik::notify
