#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tavrik::test {

// A session bus of the test's own, whose only startable service is the notification server, started by a
// command that dies at once, as a notification daemon does that crashes without a display.
class BusWithCrashingNotificationServer {
public:
    BusWithCrashingNotificationServer();
    ~BusWithCrashingNotificationServer();

    // Empty when the bus did not start.
    const QString& address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

} // namespace tavrik::test
