/*
 * Answers the service's D-Bus calls inside the test process: exported slots receive them, public
 * members record them, and a test emits the user's answers as signals. The constructor only
 * connects; clients can find the server once start() has succeeded. A separate witness object
 * counts signals on a connection given to it.
 */
#include "notification_server.h"

namespace tavrik::test {
namespace {

// Qt returns the existing connection for a name already in use, so two servers alive together
// would share one, and destroying either would cut off both.
const QString connectionName = QStringLiteral("tavrik-test-notification-server");

} // namespace

NotificationServer::NotificationServer(QStringList capabilities, const QString& busAddress)
    : m_capabilities(std::move(capabilities))
    , m_connection(busAddress.isEmpty()
                       ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)
                       : QDBusConnection::connectToBus(busAddress, connectionName))
{
}

NotificationServer::~NotificationServer()
{
    m_connection.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    m_connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(connectionName);
}

bool NotificationServer::start()
{
    // The object is exported before the name is taken, so a client that calls as soon as the name
    // has an owner finds it there.
    return m_connection.isConnected() &&
           m_connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
           m_connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

QStringList NotificationServer::GetCapabilities()
{
    ++capabilityCalls;
    return m_capabilities;
}

uint NotificationServer::Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                                const QString& summary, const QString& body, const QStringList& actions,
                                const QVariantMap& hints, int expire_timeout)
{
    Q_UNUSED(app_icon);
    // A replacement keeps its number and uses none up.
    const uint id = replaces_id != 0 ? replaces_id : m_nextId++;
    notifyCalls.push_back({app_name, replaces_id, summary, body, actions, hints, expire_timeout, id});
    return id;
}

void NotificationServer::CloseNotification(uint id)
{
    closeCalls.push_back(id);
    // Reason 3 means closed by a CloseNotification call.
    emit NotificationClosed(id, 3);
}

ActionSignalWitness::ActionSignalWitness(QDBusConnection connection)
{
    // An empty service name matches any sender.
    connection.connect(QString(), QStringLiteral("/org/freedesktop/Notifications"),
                       QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"), this,
                       SLOT(onActionInvoked(uint, QString)));
}

void ActionSignalWitness::onActionInvoked(uint id, const QString& actionKey)
{
    Q_UNUSED(id);
    Q_UNUSED(actionKey);
    ++count;
}

} // namespace tavrik::test
