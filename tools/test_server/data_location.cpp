#include "test_server/data_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavrik::testserver {

QString defaultDatabasePath(const QProcessEnvironment& environment)
{
    QString dataHome = environment.value(QStringLiteral("XDG_DATA_HOME"));
    // The XDG rules ignore a relative path: it would depend on the folder the server was started in.
    if (!QDir::isAbsolutePath(dataHome)) {
        const QString home = environment.value(QStringLiteral("HOME"));
        if (!QDir::isAbsolutePath(home))
            return {};
        dataHome = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(dataHome + QStringLiteral("/tavrik-test-server/server.db"));
}

bool prepareDatabaseFolder(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        return true;
    // Accounts, codes and uploads of the person at this computer: nobody else's to read.
    return QDir().mkpath(folder) &&
           QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool removeDatabase(const QString& path)
{
    bool removed = true;
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString file = path + suffix;
        if (QFileInfo::exists(file) && !QFile::remove(file))
            removed = false;
    }
    return removed;
}

} // namespace tavrik::testserver
