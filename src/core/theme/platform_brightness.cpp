/*
 * Follows the desktop's colour scheme over the D-Bus session bus. The constructor subscribes to
 * changes and asks for the current value without waiting; the reply and later signals both pass
 * through unwrapScheme() to setFromScheme(), which alone changes the stored brightness and
 * announces it.
 */
#include "core/theme/platform_brightness.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace tavrik::ui {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants, depending on its version.
uint unwrapScheme(QVariant value)
{
    // Peels off wrappers until a plain value is left, so a 1 inside two variants still gives 1. A
    // value that is not a number gives 0, which counts as no preference.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt();
}

} // namespace

PortalBrightness::PortalBrightness(QObject* parent)
    : PlatformBrightness(parent)
{
    auto bus = QDBusConnection::sessionBus();
    // Without a session bus nothing is subscribed, and the brightness stays light.
    if (!bus.isConnected())
        return;
    // Subscribing comes before reading, so a change made while the read is under way is not
    // missed.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    auto call =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << appearanceGroup << colorSchemeKey;
    // The watcher is a child of this object, so no reply arrives after its destruction.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        QDBusPendingReply<QVariant> reply = *finished;
        if (!reply.isError())
            setFromScheme(unwrapScheme(reply.value()));
        finished->deleteLater();
    });
}

void PortalBrightness::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    // The signal reports other settings too, so both group and key have to match.
    if (group == appearanceGroup && key == colorSchemeKey)
        setFromScheme(unwrapScheme(value.variant()));
}

void PortalBrightness::setFromScheme(uint scheme)
{
    // 1 is "prefer dark"; 0 (no preference) and 2 (prefer light) are light.
    const Brightness next = scheme == 1 ? Brightness::dark : Brightness::light;
    if (next == m_brightness)
        return;
    // Stored before the signal, because listeners call brightness() in response.
    m_brightness = next;
    emit changed();
}

} // namespace tavrik::ui
