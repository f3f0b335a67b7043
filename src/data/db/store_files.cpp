#include "data/db/store_files.h"

#include "platform/own_folder.h"
#include "platform/sql/value.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavrik::db {
namespace {

constexpr mode_t fileMode = 0600;

[[noreturn]] void fail(const QString& what, const QString& path)
{
    throw sql::Error(
        QStringLiteral("cannot %1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno))));
}

// Only ever takes permissions away, so a stricter mode that the user chose stays. O_NOFOLLOW: a link
// there is left as it is, and so is what it leads to. O_PATH: closing a file opened to read or write
// drops every lock this process holds on it, and the store's other connections in this process (other
// windows) hold SQLite's; another program would then take itself for the file's only user, copy the
// log into the file and delete the log and its index under them.
void tighten(const QByteArray& path, mode_t allowed)
{
    const int fd = ::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    const mode_t mode = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? info.st_mode & 07777 : 0;
    // A file opened by its path alone takes no fchmod: it is changed through the descriptor's own name.
    const QByteArray opened = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
    const bool failed = (mode & ~allowed) != 0 && ::chmod(opened.constData(), mode & allowed) != 0;
    const int code = errno;
    ::close(fd);
    if (failed) {
        errno = code;
        fail(QStringLiteral("restrict the permissions of"), QString::fromLocal8Bit(path));
    }
}

} // namespace

void prepareStoreFolder(const QString& folder)
{
    try {
        prepareOwnFolder(folder, OthersMay::list);
    } catch (const FolderError& error) {
        throw sql::Error(QStringLiteral("cannot keep the store: %1").arg(QString::fromUtf8(error.what())));
    }
}

void preparePrivateFiles(const QString& databasePath)
{
    const QByteArray path = QFile::encodeName(databasePath);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fileMode);
    if (fd >= 0)
        ::close(fd);
    else if (errno != EEXIST)
        fail(QStringLiteral("create"), databasePath);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        tighten(path + suffix, fileMode);
}

} // namespace tavrik::db
