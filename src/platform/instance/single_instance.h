#pragma once

#include "platform/instance/instance_socket.h"

#include <QObject>
#include <QStringList>

#include <chrono>

class QDeadlineTimer;
class QLocalServer;
class QLocalSocket;

namespace tavrik::instance {

// One running program per profile. The first start holds a lock beside the profile's store for as long
// as it runs, writes there the socket it listens on and listens; a later start finds the lock taken,
// hands its arguments over the socket named in the lock and learns that they were taken. Both sides
// accept only a peer of the same user.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Claim { running, handedOver };

    static constexpr const char* debugPrefix = "instance: ";

    // The socket's folder must exist and be private, as must the lock's.
    SingleInstance(QString socketPath, QString lockPath,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the profile's running instance, or hands the arguments to the one that runs and waits
    // (blocking, up to the time-out) until it has taken them. Throws an InstanceError when neither works.
    Claim claim(const QStringList& arguments);

    // Whether a program holds the lock now. Looking takes the lock for an instant, which a start at that
    // instant waits out.
    static bool isHeld(const QString& lockPath);

signals:
    // On the running instance: the arguments of a later start, as it was given them.
    void argumentsReceived(const QStringList& arguments);

private:
    bool tryLock();
    void listen();
    void accept();
    void read(QLocalSocket* socket);
    // The socket that the holder of the lock wrote there; empty until it has.
    QString holderSocket() const;
    void handOver(QLocalSocket& socket, const QStringList& arguments, const QDeadlineTimer& deadline);

    QString m_socketPath;
    QString m_lockPath;
    std::chrono::milliseconds m_timeout;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
};

} // namespace tavrik::instance
