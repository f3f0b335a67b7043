#pragma once

#include "platform/clock.h"
#include "platform/notify/notification_service.h"
#include "platform/timers.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QObject>
#include <QPromise>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace tavrik::notify {

// Notifications through the desktop's notification server (org.freedesktop.Notifications on the
// session bus). The server shows only what is due now, so scheduled notifications wait on our own timer
// while the application runs; the application arms them again at every start.
//
// The server may start after the application, stop, or be replaced by another. Whenever the name
// changes owner, its capabilities are read again before anything more is sent, and the ids of the
// bubbles shown so far are forgotten: the next server hands the same numbers to other programs. A
// scheduled notification that falls due while no server answers, or while the one that the bus starts on
// demand fails to start, is shown when one appears.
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
    void onOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

private:
    struct Scheduled {
        Notification notification;
        QDateTime at;
    };
    struct Shown {
        uint serverId = 0;
        Notification notification;
    };
    // A notification on its way to the server. One that fell due is kept for the next server when
    // none answers.
    struct Outgoing {
        Notification notification;
        std::shared_ptr<QPromise<void>> promise;
        bool due = false;
    };

    bool connectSignals();
    void readCapabilities(std::shared_ptr<QPromise<void>> done = {});
    QFuture<void> send(const Notification& notification, bool due);
    void sendWhenReady();
    void sendWaiting();
    void sendDue(const Notification& notification);
    void notify(Outgoing outgoing);
    void notifyFailed(Outgoing outgoing, const QDBusError& error, quint64 ownerEpoch);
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
    // While the capabilities of a new server are read, notifications wait, so that none goes out
    // with the markup rules of the server before.
    bool m_readingCapabilities = false;
    // Whether m_capabilities are those of the name's current owner.
    bool m_capabilitiesRead = false;
    std::vector<Outgoing> m_waiting;
    std::vector<Notification> m_undelivered;
    // Counts the owners of the server's name; an answer from an earlier one is not ours to keep.
    quint64 m_ownerEpoch = 0;
    bool m_signalsConnected = false;
    std::map<int, Scheduled> m_scheduled;
    std::map<int, Shown> m_shown;
    // The latest show or cancel of each id whose show still awaits the server's answer.
    std::map<int, quint64> m_inFlight;
    quint64 m_generation = 0;
};

} // namespace tavrik::notify
