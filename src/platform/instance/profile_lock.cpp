/*
 * Holds an exclusive flock on a file for as long as an object lives. take() tries the lock without
 * waiting and keeps the descriptor in m_fd only on success; the destructor closes it, which gives
 * up the lock. The file stays behind, since the lock and not the file marks a holder.
 */
#include "platform/instance/profile_lock.h"

#include "platform/instance/instance_socket.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavrik::instance {

ProfileLock::ProfileLock(QString path)
    : m_path(std::move(path))
{
}

ProfileLock::~ProfileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ProfileLock::take()
{
    // flock goes with each open of the file, so a second open here would be refused by our own
    // first one.
    if (m_fd >= 0)
        return true;
    // Not inherited by the programs we start, which would otherwise keep the lock past our end.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw InstanceError(QStringLiteral("cannot open the lock %1: %2")
                                .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)))
                                .toStdString());
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, as close() may change errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return false;
        throw InstanceError(QStringLiteral("cannot lock %1: %2")
                                .arg(m_path, QString::fromLocal8Bit(std::strerror(error)))
                                .toStdString());
    }
    m_fd = fd;
    return true;
}

} // namespace tavrik::instance
