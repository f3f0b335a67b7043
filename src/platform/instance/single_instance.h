#pragma once

#include "platform/instance/instance_socket.h"

#include <QObject>
#include <QStringList>

#include <chrono>

class QLocalServer;
class QLocalSocket;

namespace tavrik::instance {

// One running program per profile. The first start holds a lock beside its socket for as long as it
// runs and listens there; a later start finds the lock taken, hands its arguments over the socket and
// learns that they were taken. Both sides accept only a peer of the same user.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Claim { running, handedOver };

    static constexpr const char* debugPrefix = "instance: ";

    // The lock is the socket's path with ".lock" added; its folder must exist and be private.
    explicit SingleInstance(QString socketPath, std::chrono::milliseconds timeout = std::chrono::seconds(5),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the profile's running instance, or hands the arguments to the one that runs and waits
    // (blocking, up to the time-out) until it has taken them. Throws an InstanceError when neither works.
    Claim claim(const QStringList& arguments);

signals:
    // On the running instance: the arguments of a later start, as it was given them.
    void argumentsReceived(const QStringList& arguments);

private:
    bool tryLock();
    void listen();
    void accept();
    void read(QLocalSocket* socket);
    void handOver(const QStringList& arguments);

    QString m_socketPath;
    std::chrono::milliseconds m_timeout;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
};

} // namespace tavrik::instance
