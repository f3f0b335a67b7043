#include "data/db/store_files.h"

#include "platform/sql/value.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavrik::db {
namespace {

constexpr mode_t folderMode = 0700;
constexpr mode_t fileMode = 0600;

[[noreturn]] void fail(const QString& what, const QString& path)
{
    throw sql::Error(
        QStringLiteral("cannot %1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno))));
}

// Only ever takes permissions away, so a stricter mode that the user chose stays.
void tighten(const QByteArray& path, mode_t allowed)
{
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return;
    const mode_t mode = info.st_mode & 07777;
    if ((mode & ~allowed) != 0 && ::chmod(path.constData(), mode & allowed) != 0)
        fail(QStringLiteral("restrict the permissions of"), QString::fromLocal8Bit(path));
}

} // namespace

void preparePrivateFolder(const QString& folder)
{
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent))
        fail(QStringLiteral("create the folder"), parent);
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), folderMode) != 0 && errno != EEXIST)
        fail(QStringLiteral("create the folder"), folder);
    tighten(path, folderMode);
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
