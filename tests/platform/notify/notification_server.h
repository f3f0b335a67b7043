#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace tavrik::test {

// A stand-in for the desktop's notification server: owns org.freedesktop.Notifications on its own
// connection to the session bus, records every call and sends the signals a user's answers would.
// Destroying it releases the name, as a server that quits does; one made afterwards numbers its
// notifications from 1 again, as a restarted server does. Only one may live at a time.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct NotifyCall {
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint id = 0;
    };

    // On the session bus, or on the bus at that address.
    explicit NotificationServer(QStringList capabilities, const QString& busAddress = {});
    ~NotificationServer() override;

    // Registers the object and takes the name; false when the bus refused either.
    bool start();

    void invokeAction(uint id, const QString& actionKey) { emit ActionInvoked(id, actionKey); }
    void reply(uint id, const QString& text) { emit NotificationReplied(id, text); }

    std::vector<NotifyCall> notifyCalls;
    std::vector<uint> closeCalls;
    int capabilityCalls = 0;

public slots:
    QStringList GetCapabilities();
    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int expire_timeout);
    void CloseNotification(uint id);

signals:
    void ActionInvoked(uint id, const QString& action_key);
    void NotificationClosed(uint id, uint reason);
    void NotificationReplied(uint id, const QString& text);

private:
    QStringList m_capabilities;
    QDBusConnection m_connection;
    uint m_nextId = 1;
};

// Counts the ActionInvoked signals that reach a connection from any sender, so a test knows when a
// signal has been dispatched there.
class ActionSignalWitness : public QObject {
    Q_OBJECT
public:
    explicit ActionSignalWitness(QDBusConnection connection);

    int count = 0;

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
};

} // namespace tavrik::test
