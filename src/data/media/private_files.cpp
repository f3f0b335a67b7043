#include "data/media/private_files.h"

#include "data/db/store_files.h"
#include "data/media/media_cache.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace tavrik::media {

namespace {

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
    // The store's own folder is made the same way: private from its creation, never looser after.
    try {
        db::preparePrivateFolder(folder);
    } catch (const std::exception& error) {
        fail(QStringLiteral("cannot make private"), folder, QString::fromUtf8(error.what()));
    }
}

void writePrivateFile(const QString& path, const QByteArray& bytes)
{
    makePrivateFolder(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) ||
        file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("cannot write"), path, file.errorString());
}

} // namespace tavrik::media
