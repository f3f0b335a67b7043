/*
 * Stores local media copies for their owner alone and under their final name only when complete.
 * Both writers make or check the private folder, open a QSaveFile, narrow its mode, write the
 * bytes and commit. A failure on the way throws MediaCacheError, and the uncommitted file is
 * discarded when the QSaveFile is destroyed.
 */
#include "data/media/private_files.h"

#include "data/media/media_cache.h"
#include "platform/own_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace tavrik::media {

namespace {

constexpr qint64 copyBlock = 1 << 20;

constexpr QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason)
{
    throw MediaCacheError((what + u' ' + path + QStringLiteral(": ") + reason).toStdString());
}

} // namespace

QString userMediaFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("media"));
}

void makePrivateFolder(const QString& folder)
{
    // Recordings are written with whatever mode the recorder gives them: only the folder keeps them
    // from other users.
    try {
        prepareOwnFolder(folder, OthersMay::nothing);
    } catch (const FolderError& error) {
        throw MediaCacheError(error.what());
    }
}

void writePrivateFile(const QString& path, const QByteArray& bytes)
{
    makePrivateFolder(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // The mode is narrowed before the first byte is written, so the contents never sit in a file
    // open to others. The chain stops at the first step that fails.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) ||
        file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("cannot write"), path, file.errorString());
}

void copyPrivateFile(const QString& source, const QString& path)
{
    // Opened before the folder is made, so a source that cannot be read leaves nothing behind.
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read"), source, from.errorString());
    makePrivateFolder(QFileInfo(path).absolutePath());
    QSaveFile to(path);
    if (!to.open(QIODevice::WriteOnly) || !to.setPermissions(ownerOnly))
        fail(QStringLiteral("cannot write"), path, to.errorString());
    // Read until the end comes, not as far as the size claimed: a file may grow while it is copied.
    for (QByteArray block = from.read(copyBlock); !block.isEmpty(); block = from.read(copyBlock)) {
        if (to.write(block) != block.size())
            fail(QStringLiteral("cannot write"), path, to.errorString());
    }
    // An empty block means either the end or a read error, so the error state must be asked before
    // commit, or a cut copy would pass for a whole one.
    if (from.error() != QFileDevice::NoError)
        fail(QStringLiteral("cannot read"), source, from.errorString());
    if (!to.commit())
        fail(QStringLiteral("cannot write"), path, to.errorString());
}

} // namespace tavrik::media
