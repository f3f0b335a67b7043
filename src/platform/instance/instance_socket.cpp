#include "platform/instance/instance_socket.h"

#include "platform/own_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace tavrik::instance {
namespace {

// Checked as the store checks it, for it is the store's: the lock written there must not be a link
// planted in a folder that others can write in.
void makeProfileFolder(const QString& profileFolder)
{
    try {
        prepareOwnFolder(profileFolder, OthersMay::list);
    } catch (const FolderError& error) {
        throw InstanceError(error.what());
    }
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
    // Others may list either folder, as the socket admits only its owner and every peer's user is
    // checked, but none may write in them, where they could put another socket in this one's place.
    try {
        prepareOwnFolder(runtimeFolder, OthersMay::list);
        prepareOwnFolder(folder, OthersMay::list);
    } catch (const FolderError& error) {
        throw InstanceError(error.what());
    }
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

QString bubbleLockPath(const QString& profileFolder)
{
    makeProfileFolder(profileFolder);
    return QDir(profileFolder).filePath(QStringLiteral("bubble.lock"));
}

} // namespace tavrik::instance
