#include "platform/instance/instance_socket.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavrik::instance {
namespace {

constexpr mode_t folderMode = 0700;

[[noreturn]] void fail(const QString& what, const QString& path)
{
    throw InstanceError(QStringLiteral("%1 %2: %3")
                            .arg(what, path, QString::fromLocal8Bit(std::strerror(errno)))
                            .toStdString());
}

// Private, as the store keeps it.
void makeProfileFolder(const QString& profileFolder)
{
    const QString parent = QFileInfo(profileFolder).absolutePath();
    if (!QDir().mkpath(parent))
        fail(QStringLiteral("cannot create the folder"), parent);
    if (::mkdir(QFile::encodeName(profileFolder).constData(), folderMode) != 0 && errno != EEXIST)
        fail(QStringLiteral("cannot create the folder"), profileFolder);
}

} // namespace

QString userRuntimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty())
        return folder;
    return QDir::temp().filePath(QStringLiteral("tavrik-runtime-%1").arg(::geteuid()));
}

QString privateSocketFolder(const QString& runtimeFolder)
{
    const QString folder = QDir(runtimeFolder).filePath(QStringLiteral("tavrik"));
    const QByteArray path = QFile::encodeName(folder);
    if (!QDir().mkpath(runtimeFolder))
        fail(QStringLiteral("cannot create the folder"), runtimeFolder);
    if (::mkdir(path.constData(), folderMode) != 0 && errno != EEXIST)
        fail(QStringLiteral("cannot create the folder"), folder);
    // lstat: a link planted in a shared folder must not lead our socket somewhere else.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        fail(QStringLiteral("cannot read the folder"), folder);
    if (!S_ISDIR(info.st_mode))
        throw InstanceError(QStringLiteral("%1 is not a folder").arg(folder).toStdString());
    if (info.st_uid != ::geteuid())
        throw InstanceError(QStringLiteral("%1 belongs to another user").arg(folder).toStdString());
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), folderMode) != 0)
        fail(QStringLiteral("cannot make the folder private"), folder);
    return folder;
}

QString instanceSocketPath(const QString& profileFolder, const QString& runtimeFolder)
{
    // Made first: only an existing folder has a canonical path, and every start must name it alike.
    makeProfileFolder(profileFolder);
    // A hash keeps the path short (a socket path has room for about 100 bytes) and one per profile.
    const QByteArray key = QFile::encodeName(QFileInfo(profileFolder).canonicalFilePath());
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
    return QDir(privateSocketFolder(runtimeFolder))
        .filePath(QStringLiteral("instance-") + QString::fromLatin1(hash));
}

QString instanceLockPath(const QString& profileFolder)
{
    makeProfileFolder(profileFolder);
    return QDir(profileFolder).filePath(QStringLiteral("instance.lock"));
}

QString syncLockPath(const QString& profileFolder)
{
    makeProfileFolder(profileFolder);
    return QDir(profileFolder).filePath(QStringLiteral("sync.lock"));
}

} // namespace tavrik::instance
