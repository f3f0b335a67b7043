#include "data/media/private_files.h"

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
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("cannot make"), folder, QStringLiteral("the folder could not be created"));
    if (!QFile::setPermissions(folder, ownerOnly | QFileDevice::ExeOwner | QFileDevice::ExeUser))
        fail(QStringLiteral("cannot make private"), folder,
             QStringLiteral("its permissions could not be set"));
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
