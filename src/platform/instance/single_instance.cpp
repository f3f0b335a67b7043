#include "platform/instance/single_instance.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavrik::instance {
namespace {

// A command line, however long, stays well below this.
constexpr quint32 maxMessageBytes = 1 << 20;
constexpr char taken = 'k';
constexpr std::chrono::milliseconds retryPause{50};
// Far more than a socket's path, which has room for about 100 bytes.
constexpr qint64 maxSocketPathBytes = 4096;

void log(const QString& text)
{
    qDebug().noquote() << QString::fromLatin1(SingleInstance::debugPrefix) + text;
}

bool isThisUser(qintptr descriptor)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

// The length, then each argument in UTF-8 followed by a zero byte (no argument can hold one).
QByteArray encode(const QStringList& arguments)
{
    QByteArray body;
    for (const QString& argument : arguments)
        body += argument.toUtf8() + '\0';
    QByteArray message(sizeof(quint32), Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), message.data());
    return message + body;
}

QStringList decode(const QByteArray& body)
{
    QStringList arguments;
    qsizetype start = 0;
    for (qsizetype end = body.indexOf('\0'); end >= 0; end = body.indexOf('\0', start)) {
        arguments << QString::fromUtf8(body.mid(start, end - start));
        start = end + 1;
    }
    return arguments;
}

std::chrono::milliseconds remaining(const QDeadlineTimer& deadline)
{
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QString lockPath, std::chrono::milliseconds timeout,
                               QObject* parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
    , m_lockPath(std::move(lockPath))
    , m_timeout(timeout)
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    // Closing releases the lock; the kernel does the same when the process dies without getting here.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

SingleInstance::Claim SingleInstance::claim(const QStringList& arguments)
{
    const QDeadlineTimer deadline(m_timeout);
    QLocalSocket socket;
    // The holder may not have written its socket or be listening yet, and a look at the lock holds it
    // for an instant: both are waited out.
    for (;;) {
        if (tryLock()) {
            listen();
            return Claim::running;
        }
        const QString holder = holderSocket();
        if (!holder.isEmpty()) {
            socket.connectToServer(holder);
            if (socket.waitForConnected(int(remaining(deadline).count())))
                break;
        }
        if (deadline.hasExpired())
            throw InstanceError(
                QStringLiteral("the running instance does not answer: %1")
                    .arg(holder.isEmpty() ? QStringLiteral("no socket in the lock") : socket.errorString())
                    .toStdString());
        QThread::msleep(std::chrono::milliseconds(retryPause).count());
    }
    handOver(socket, arguments, deadline);
    return Claim::handedOver;
}

bool SingleInstance::isHeld(const QString& lockPath)
{
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool SingleInstance::tryLock()
{
    const QByteArray path = QFile::encodeName(m_lockPath);
    // Not inherited by the programs we start, which would otherwise keep the lock past our end.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw InstanceError(
            QStringLiteral("cannot open the lock %1: %2")
                .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(errno)))
                .toStdString());
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Later starts with another runtime folder learn from here where to hand over.
        const QByteArray socket = QFile::encodeName(m_socketPath);
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, socket.constData(), size_t(socket.size()), 0) != socket.size())
            log(QStringLiteral("cannot write the socket into the lock: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
        m_lockFd = fd;
        return true;
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
        return false;
    throw InstanceError(QStringLiteral("cannot lock %1: %2")
                            .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(error)))
                            .toStdString());
}

QString SingleInstance::holderSocket() const
{
    QFile lock(m_lockPath);
    if (!lock.open(QIODevice::ReadOnly))
        return {};
    return QFile::decodeName(lock.read(maxSocketPathBytes));
}

void SingleInstance::listen()
{
    // Whoever holds the lock is the only one who listens, so a socket file found now is the stale one of
    // a run that ended without removing it.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    // This program runs on without it; only later starts cannot reach it and say so.
    if (!m_server->listen(m_socketPath))
        log(QStringLiteral("cannot listen on %1: %2").arg(m_socketPath, m_server->errorString()));
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isThisUser(socket->socketDescriptor())) {
            log(QStringLiteral("refused a peer of another user"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A peer that never finishes its message is not waited for.
        QTimer::singleShot(m_timeout, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < qint64(sizeof(quint32)))
        return;
    const quint32 size = qFromBigEndian<quint32>(socket->peek(sizeof(quint32)).constData());
    if (size > maxMessageBytes) {
        log(QStringLiteral("refused a message of %1 bytes").arg(size));
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(sizeof(quint32) + size))
        return;
    socket->skip(sizeof(quint32));
    const QStringList arguments = decode(socket->read(size));
    // Once: the same socket sends nothing more.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    emit argumentsReceived(arguments);
    socket->write(&taken, 1);
    socket->disconnectFromServer();
}

void SingleInstance::handOver(QLocalSocket& socket, const QStringList& arguments,
                              const QDeadlineTimer& deadline)
{
    if (!isThisUser(socket.socketDescriptor()))
        throw InstanceError("the running instance belongs to another user");
    socket.write(encode(arguments));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(remaining(deadline).count())))
            throw InstanceError(QStringLiteral("cannot reach the running instance: %1")
                                    .arg(socket.errorString())
                                    .toStdString());
    }
    if (!socket.waitForReadyRead(int(remaining(deadline).count())) || socket.read(1) != QByteArray(1, taken))
        throw InstanceError("the running instance did not take the arguments");
}

} // namespace tavrik::instance
