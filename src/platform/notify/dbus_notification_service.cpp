/*
 * Shows notifications through the session bus and turns the server's signals back into responses.
 * A notification comes from show, or from schedule by way of the timer, waits in m_waiting until
 * the server's capabilities are known, and goes out as a Notify call; the id in the reply is kept
 * in m_shown, where later signals, replacements and cancellations find it. Initialize before
 * showing anything, since that connects the signals and stores the setup and the handler. Two
 * counters sort out late replies: m_ownerEpoch tells whether the name still has the same owner,
 * m_generation whether a later call has overtaken this one.
 */
#include "platform/notify/dbus_notification_service.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDebug>
#include <QVariantMap>

#include <algorithm>
#include <chrono>

namespace tavrik::notify {
namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
const QString defaultActionKey = QStringLiteral("default");
const QString inlineReplyKey = QStringLiteral("inline-reply");

// Re-reading the wall clock at least this often keeps a scheduled notification on time across suspend
// and clock changes, which a long monotonic timer would miss.
constexpr std::chrono::milliseconds maxWait = std::chrono::minutes(1);

QDBusMessage methodCall(const QString& method)
{
    return QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, method);
}

// A server with "body-markup" reads the body as markup; ours is plain text, user text included.
QString bodyText(const QString& body, const QStringList& capabilities)
{
    // With "body-markup" a body of "a < b" is sent as "a &lt; b"; without it the same escape would
    // show up literally on screen.
    return capabilities.contains(QStringLiteral("body-markup")) ? body.toHtmlEscaped() : body;
}

// The errors of a call that no server answered, as opposed to one that a server refused. A server that
// the bus starts on demand and that fails to start (it may crash without a display) answers nothing
// either.
bool isNoServer(const QDBusError& error)
{
    // An error outside this list, such as InvalidArgs, counts as a server's refusal: a due
    // notification is then not kept for the next server. Spawn errors are matched by their name
    // prefix because QDBusError has no types of its own for them.
    static const QList<QDBusError::ErrorType> types{QDBusError::ServiceUnknown, QDBusError::NoReply,
                                                    QDBusError::Timeout,        QDBusError::TimedOut,
                                                    QDBusError::NoServer,       QDBusError::Disconnected};
    return types.contains(error.type()) ||
           error.name().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn."));
}

bool hasAction(const Notification& notification, const QString& id)
{
    return std::any_of(notification.actions.begin(), notification.actions.end(),
                       [&](const NotificationAction& action) { return action.id == id; });
}

} // namespace

DBusNotificationService::DBusNotificationService(QDBusConnection bus, const Clock& clock,
                                                 TimerFactory& timers, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_clock(clock)
    , m_timer(timers.create())
{
}

DBusNotificationService::~DBusNotificationService() = default;

DBusNotificationService& DBusNotificationService::instance()
{
    // The application object owns the service and deletes it, so the first call has to come after
    // that object is created and the last before it is gone.
    static auto* service =
        new DBusNotificationService(QDBusConnection::sessionBus(), SystemClock::instance(),
                                    QtTimerFactory::instance(), QCoreApplication::instance());
    return *service;
}

// The slots are given as strings, so a renamed slot or a changed parameter type still compiles and
// fails only when this runs. The chain stops at the first connection that fails, and initialize
// then reports the error.
bool DBusNotificationService::connectSignals()
{
    // Naming the service makes the bus deliver only the signals sent by the server that owns it.
    const bool connected =
        m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString))) &&
        m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationReplied"), this,
                      SLOT(onNotificationReplied(uint, QString))) &&
        m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                      SLOT(onNotificationClosed(uint, uint)));
    if (connected) {
        auto* watcher =
            new QDBusServiceWatcher(serviceName, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                &DBusNotificationService::onOwnerChanged);
    }
    return connected;
}

QFuture<void> DBusNotificationService::initialize(const NotificationSetup& setup, ResponseHandler onResponse)
{
    if (!m_bus.isConnected())
        return failedNotificationFuture(QStringLiteral("no session bus: ") + m_bus.lastError().message());
    // A later initialize replaces the setup and the handler but does not connect again; a second
    // watcher would run onOwnerChanged twice for each change of owner.
    if (!m_signalsConnected && !connectSignals())
        return failedNotificationFuture(QStringLiteral("cannot listen to the notification server: ") +
                                        m_bus.lastError().message());
    m_signalsConnected = true;
    m_setup = setup;
    m_onResponse = std::move(onResponse);

    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    readCapabilities(promise);
    return promise->future();
}

// The promise is finished before the reply is looked at, so initialize succeeds even when no
// server is running. Calls from inside the class pass no promise and only want the waiting
// notifications sent on.
void DBusNotificationService::readCapabilities(std::shared_ptr<QPromise<void>> done)
{
    m_readingCapabilities = true;
    const quint64 epoch = m_ownerEpoch;
    auto* watcher =
        new QDBusPendingCallWatcher(m_bus.asyncCall(methodCall(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, done, watcher, epoch] {
        watcher->deleteLater();
        if (done)
            done->finish();
        // The name changed owner meanwhile: the reading for the new one decides.
        if (epoch != m_ownerEpoch)
            return;
        m_readingCapabilities = false;
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError() && isNoServer(reply.error())) {
            // Asked again before the next notification; a server that starts later takes the name, and
            // is asked at once.
            qDebug().noquote() << QStringLiteral("notifications: no server capabilities: ") +
                                      reply.error().message();
            // Swapped out first, because notifyFailed may put a notification back into m_waiting
            // while this loop runs. m_capabilitiesRead stays false, which is what makes the next
            // send ask again.
            std::vector<Outgoing> waiting;
            waiting.swap(m_waiting);
            for (Outgoing& outgoing : waiting)
                notifyFailed(std::move(outgoing), reply.error(), epoch);
            return;
        }
        // A server that cannot tell gets plain notifications.
        m_capabilities = reply.isError() ? QStringList() : reply.value();
        m_capabilitiesRead = true;
        sendWaiting();
    });
}

void DBusNotificationService::sendWhenReady()
{
    // The reading under way empties m_waiting itself when it ends; a second call here would only
    // ask the same thing twice.
    if (m_readingCapabilities)
        return;
    if (m_capabilitiesRead)
        sendWaiting();
    else
        readCapabilities();
}

void DBusNotificationService::onOwnerChanged(const QString& service, const QString& oldOwner,
                                             const QString& newOwner)
{
    Q_UNUSED(service);
    Q_UNUSED(oldOwner);
    // Raised before anything is sent, so that replies still on their way from the old owner are
    // recognised as stale. The ids and capabilities below belonged to that owner and go with it.
    // m_waiting is kept: nothing in it has been sent yet, so it can go to the next server.
    ++m_ownerEpoch;
    m_shown.clear();
    m_inFlight.clear();
    m_capabilities.clear();
    m_capabilitiesRead = false;
    m_readingCapabilities = false;
    if (newOwner.isEmpty()) {
        // Nothing is asked of an empty name unless something waits, since asking may start a server.
        if (!m_waiting.empty())
            readCapabilities();
        return;
    }
    // Started before the loop so that the notifications sent below queue behind this reading. The
    // other way round, the first of them would start a reading and this line a second one.
    readCapabilities();
    std::vector<Notification> undelivered;
    undelivered.swap(m_undelivered);
    for (const Notification& notification : undelivered)
        sendDue(notification);
}

QFuture<void> DBusNotificationService::show(const Notification& notification)
{
    // Showing now supersedes a planned or kept notification with the same id, which would
    // otherwise appear again later. The timer is armed anew because the erased entry may have been
    // the nearest one.
    m_scheduled.erase(notification.id);
    std::erase_if(m_undelivered, [&](const Notification& kept) { return kept.id == notification.id; });
    armTimer();
    return send(notification, false);
}

QFuture<void> DBusNotificationService::schedule(const Notification& notification, const QDateTime& at)
{
    // A time equal to now is accepted and fires with a wait of zero. A rejected call returns
    // before any change, so an earlier schedule for the same id stands.
    if (!at.isValid() || at < m_clock.now())
        return failedNotificationFuture(
            QStringLiteral("the time %1 lies in the past").arg(at.toString(Qt::ISODate)));
    m_scheduled[notification.id] = {notification, at};
    std::erase_if(m_undelivered, [&](const Notification& kept) { return kept.id == notification.id; });
    armTimer();
    // Ready as soon as the notification is planned. A failure to show it later reaches the log
    // through sendDue, not this future.
    return QtFuture::makeReadyFuture();
}

// A notification can be planned, kept for the next server, waiting, in flight or on screen, and
// more than one of these at once, so each place is cleared in turn. A waiting one finishes without
// an error.
QFuture<void> DBusNotificationService::cancel(int id)
{
    m_scheduled.erase(id);
    std::erase_if(m_undelivered, [&](const Notification& kept) { return kept.id == id; });
    std::erase_if(m_waiting, [&](const Outgoing& waiting) {
        if (waiting.notification.id != id)
            return false;
        waiting.promise->finish();
        return true;
    });
    armTimer();
    // A call already sent cannot be taken back, so its generation is made stale. Sent as 7, the
    // entry becomes 8; when the reply brings a new id 42, the handler sees 7 is not the latest and
    // closes 42.
    if (auto inFlight = m_inFlight.find(id); inFlight != m_inFlight.end())
        inFlight->second = ++m_generation;
    if (auto shown = m_shown.find(id); shown != m_shown.end()) {
        closeOnServer(shown->second.serverId);
        m_shown.erase(shown);
    }
    return QtFuture::makeReadyFuture();
}

QFuture<QList<Notification>> DBusNotificationService::pendingNotifications()
{
    QList<Notification> pending;
    for (const auto& [id, scheduled] : m_scheduled)
        pending << scheduled.notification;
    return QtFuture::makeReadyFuture(pending);
}

// The due flag decides what happens without a server: a due notification may be kept for the next
// one, while a direct show only reports the failure to its caller.
QFuture<void> DBusNotificationService::send(const Notification& notification, bool due)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_waiting.push_back({notification, promise, due});
    sendWhenReady();
    return promise->future();
}

void DBusNotificationService::sendWaiting()
{
    std::vector<Outgoing> waiting;
    waiting.swap(m_waiting);
    for (Outgoing& outgoing : waiting)
        notify(std::move(outgoing));
}

void DBusNotificationService::notify(Outgoing outgoing)
{
    // Refers into outgoing, which the reply handler takes over below, so it must not be used once
    // that handler is connected.
    const Notification& notification = outgoing.notification;
    // Keys and labels alternate in one flat list: an action "later" labelled "Later" gives
    // "default", "", "later", "Later". The quick-add action is left out when the server has no
    // inline reply, since there would be nowhere to type.
    QStringList actions{defaultActionKey, QString()};
    QVariantMap hints;
    if (!m_setup.appUserModelId.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), m_setup.appUserModelId);
    for (const NotificationAction& action : notification.actions) {
        if (action.id != QLatin1String(quickAddAction)) {
            actions << action.id << action.label;
        } else if (m_capabilities.contains(inlineReplyKey)) {
            actions << inlineReplyKey << action.label;
            hints.insert(QStringLiteral("x-kde-reply-placeholder-text"), action.label);
        }
    }
    const auto shown = m_shown.find(notification.id);
    // Zero asks for a new bubble; any other value has the server replace the one already on
    // screen.
    const uint replacesId = shown != m_shown.end() ? shown->second.serverId : 0;

    QDBusMessage message = methodCall(QStringLiteral("Notify"));
    // The D-Bus signature follows from the C++ types streamed here, so replacesId must stay a uint
    // and the order must not change. The final -1 leaves the time on screen to the server.
    message << m_setup.appName << replacesId << QString() << notification.title
            << bodyText(notification.body, m_capabilities) << actions << hints << -1;

    // Two quick shows of id 5 may get generations 11 and 12. The reply to 11 then finds 12 in
    // m_inFlight and does not overwrite what the later call records.
    const quint64 generation = ++m_generation;
    const quint64 epoch = m_ownerEpoch;
    m_inFlight[notification.id] = generation;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, outgoing = std::move(outgoing), watcher, generation, epoch, replacesId]() mutable {
                watcher->deleteLater();
                const QDBusPendingReply<uint> reply = *watcher;
                // Copied out because outgoing may be moved away below.
                const int id = outgoing.notification.id;
                const auto inFlight = m_inFlight.find(id);
                const bool latest = inFlight != m_inFlight.end() && inFlight->second == generation;
                if (latest)
                    m_inFlight.erase(inFlight);
                if (reply.isError()) {
                    notifyFailed(std::move(outgoing), reply.error(), epoch);
                    return;
                }
                // Checked before the generation: an owner change empties m_inFlight, so this reply
                // would look overtaken and its old id would be closed on the new server, where the
                // number may belong to another bubble.
                if (epoch != m_ownerEpoch) {
                    // Shown by a server that has since gone: its id means nothing to the next one.
                } else if (latest) {
                    // The whole notification is kept, since the server's signals carry only its id
                    // while a response needs the payload and the offered actions.
                    m_shown[id] = {reply.value(), outgoing.notification};
                } else if (reply.value() != replacesId) {
                    // Cancelled or shown again while the server was answering. A bubble that replaced the
                    // old one is updated or closed by the later call itself.
                    closeOnServer(reply.value());
                }
                outgoing.promise->finish();
            });
}

void DBusNotificationService::notifyFailed(Outgoing outgoing, const QDBusError& error, quint64 ownerEpoch)
{
    // Sent in epoch 2 and failed in epoch 3, a due notification is queued again with its promise
    // still open. With the epoch unchanged it is kept until the name gets an owner, and this
    // promise fails. Anything else just fails.
    if (outgoing.due && isNoServer(error)) {
        if (ownerEpoch != m_ownerEpoch) {
            // Another server took the name while this one failed to answer: it gets the notification.
            m_waiting.push_back(std::move(outgoing));
            sendWhenReady();
            return;
        }
        m_undelivered.push_back(outgoing.notification);
    }
    outgoing.promise->setException(std::make_exception_ptr(
        NotificationError(QStringLiteral("%1: %2").arg(error.name(), error.message()).toStdString())));
    outgoing.promise->finish();
}

void DBusNotificationService::closeOnServer(uint serverId)
{
    QDBusMessage message = methodCall(QStringLiteral("CloseNotification"));
    message << serverId;
    // Closing one that is already gone is not worth a word.
    m_bus.asyncCall(message);
}

// Has to follow every change to m_scheduled. A notification ten minutes away gives a wait of one
// minute, after which showDue finds nothing due and arms again; one already overdue gives zero
// rather than a negative wait.
void DBusNotificationService::armTimer()
{
    if (m_scheduled.empty()) {
        m_timer->stop();
        return;
    }
    const auto next =
        std::min_element(m_scheduled.begin(), m_scheduled.end(),
                         [](const auto& a, const auto& b) { return a.second.at < b.second.at; });
    const std::chrono::milliseconds untilDue(std::max<qint64>(0, m_clock.now().msecsTo(next->second.at)));
    m_timer->start(std::min(untilDue, maxWait), [this] { showDue(); });
}

void DBusNotificationService::showDue()
{
    const QDateTime now = m_clock.now();
    std::vector<Notification> due;
    for (auto it = m_scheduled.begin(); it != m_scheduled.end();) {
        if (it->second.at <= now) {
            due.push_back(it->second.notification);
            it = m_scheduled.erase(it);
        } else {
            ++it;
        }
    }
    // The due entries are gone from m_scheduled by now, so the timer is set for the remaining ones
    // and nothing is sent twice. After a suspend several may be due together.
    armTimer();
    for (const Notification& notification : due)
        sendDue(notification);
}

void DBusNotificationService::sendDue(const Notification& notification)
{
    // Taking the future itself as the parameter makes the continuation run after a failure too;
    // waitForFinished then rethrows the stored exception. With this as context it runs on the
    // service's thread and is dropped if the service is destroyed.
    send(notification, true).then(this, [](QFuture<void> sent) {
        try {
            sent.waitForFinished();
        } catch (const std::exception& error) {
            qDebug().noquote() << QStringLiteral("notification show failed: ") +
                                      QString::fromUtf8(error.what());
        }
    });
}

// The pointer is good only until that entry leaves m_shown.
const DBusNotificationService::Shown* DBusNotificationService::shownWithServerId(uint serverId) const
{
    for (const auto& [id, shown] : m_shown) {
        if (shown.serverId == serverId)
            return &shown;
    }
    return nullptr;
}

void DBusNotificationService::respond(const NotificationResponse& response)
{
    if (m_onResponse)
        m_onResponse(response);
}

// Only answers to our own notifications count, and only with the actions each one offered.
void DBusNotificationService::onActionInvoked(uint serverId, const QString& actionKey)
{
    const Shown* shown = shownWithServerId(serverId);
    if (!shown)
        return;
    const Notification& notification = shown->notification;
    // The default action is matched apart because notify adds it to each notification without
    // listing it among the actions. The quick-add action is not accepted here: its answer carries
    // text and comes through onNotificationReplied.
    if (actionKey == defaultActionKey)
        respond({notification.id, std::nullopt, std::nullopt, notification.payload});
    else if (actionKey != QLatin1String(quickAddAction) && hasAction(notification, actionKey))
        respond({notification.id, actionKey, std::nullopt, notification.payload});
}

void DBusNotificationService::onNotificationReplied(uint serverId, const QString& text)
{
    const Shown* shown = shownWithServerId(serverId);
    if (!shown || !hasAction(shown->notification, QString::fromLatin1(quickAddAction)))
        return;
    // The server's own inline-reply key is turned back into the action id the notification was
    // created with.
    respond({shown->notification.id, QString::fromLatin1(quickAddAction), text, shown->notification.payload});
}

void DBusNotificationService::onNotificationClosed(uint serverId, uint reason)
{
    Q_UNUSED(reason);
    for (auto it = m_shown.begin(); it != m_shown.end(); ++it) {
        if (it->second.serverId == serverId) {
            // With the entry gone, a later show of the same id asks for a new bubble, and an
            // action signal arriving after this one is ignored.
            m_shown.erase(it);
            return;
        }
    }
}

} // namespace tavrik::notify
