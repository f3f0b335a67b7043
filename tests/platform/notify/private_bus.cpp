/*
 * Builds a throwaway session bus: writes a service file and a bus configuration into a temporary
 * folder, starts dbus-daemon with them and reads back the address it prints. Any step that fails
 * ends the constructor early and leaves the address empty. The destructor stops the daemon before
 * the folder is removed.
 */
#include "private_bus.h"

#include <QDir>
#include <QFile>

namespace tavrik::test {
namespace {

bool write(const QString& path, const QString& text)
{
    QFile file(path);
    // A short write counts as a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

BusWithCrashingNotificationServer::BusWithCrashingNotificationServer()
{
    const QString services = m_folder.filePath(QStringLiteral("services"));
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    // The services folder has to come first, as write() creates no folders.
    if (!m_folder.isValid() || !QDir().mkpath(services) ||
        !write(QDir(services).filePath(QStringLiteral("notifications.service")),
               QStringLiteral("[D-BUS Service]\n"
                              "Name=org.freedesktop.Notifications\n"
                              "Exec=/bin/sh -c 'kill -KILL $$'\n")) ||
        !write(config, QStringLiteral("<!DOCTYPE busconfig PUBLIC "
                                      "\"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                      "<busconfig>\n"
                                      "  <type>session</type>\n"
                                      "  <listen>unix:dir=%1</listen>\n"
                                      "  <auth>EXTERNAL</auth>\n"
                                      "  <servicedir>%2</servicedir>\n"
                                      "  <policy context=\"default\">\n"
                                      "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                      "    <allow eavesdrop=\"true\"/>\n"
                                      "    <allow own=\"*\"/>\n"
                                      "  </policy>\n"
                                      "</busconfig>\n")
                           .arg(m_folder.path(), services)))
        return;
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Without forking, the daemon stays the process that QProcess can stop. Its address goes to
    // standard output, which is why only the error channel is forwarded.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                    QStringLiteral("--config-file=") + config});
    if (!m_daemon.waitForStarted(5000))
        return;
    // One read may bring part of the line, so this repeats until the line is whole, 5000 ms pass
    // without data or the daemon exits.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

BusWithCrashingNotificationServer::~BusWithCrashingNotificationServer()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
    // Collects the process after a kill; returns at once if it has already ended.
    m_daemon.waitForFinished(5000);
}

} // namespace tavrik::test
