/*
 * Decides from two lock files whether this program may sync a profile. isMine() looks at the main
 * lock anew on each call; the sync lock, once taken, stays in m_syncLockFd until destruction.
 */
#include "platform/instance/sync_turn.h"

#include "platform/instance/single_instance.h"

#include <QDebug>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavrik::instance {

SyncTurn::SyncTurn(QString mainLockPath, QString syncLockPath)
    : m_mainLockPath(std::move(mainLockPath))
    , m_syncLockPath(std::move(syncLockPath))
{
}

SyncTurn::~SyncTurn()
{
    if (m_syncLockFd >= 0)
        ::close(m_syncLockFd);
}

bool SyncTurn::isMine()
{
    // While the main lock is held, the sync lock is not tried. A turn can also end: when a main
    // window starts later, this turns false although the sync lock is still held, so a caller must
    // ask again before each sync.
    return !SingleInstance::isHeld(m_mainLockPath) && holdSyncLock();
}

bool SyncTurn::holdSyncLock()
{
    if (m_syncLockFd >= 0)
        return true;
    // Not inherited by the programs we start, which would otherwise keep the turn past our end.
    const int fd = ::open(QFile::encodeName(m_syncLockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        qDebug().noquote() << QString::fromLatin1(debugPrefix) +
                                  QStringLiteral("cannot open the lock %1: %2")
                                      .arg(m_syncLockPath, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        // Any failure of flock gives no turn, not just a lock held elsewhere.
        return false;
    }
    m_syncLockFd = fd;
    return true;
}

} // namespace tavrik::instance
