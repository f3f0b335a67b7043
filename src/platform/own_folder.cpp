#include "platform/own_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tavrik {
namespace {

[[noreturn]] void refuse(const QString& folder, const QString& reason)
{
    throw FolderError(QStringLiteral("the folder %1 %2").arg(folder, reason).toStdString());
}

[[noreturn]] void failSystem(const QString& what, const QString& path, int code)
{
    throw FolderError(QStringLiteral("cannot %1 %2: %3")
                          .arg(what, path, QString::fromLocal8Bit(std::strerror(code)))
                          .toStdString());
}

// Debian gives every user a group of their own and a mask that lets it write: the bits of such a group
// give no other user anything. Users who have the group as their first group without being listed in it
// are not looked for.
bool isUsersOwnGroup(gid_t gid)
{
    std::vector<char> buffer(16 * 1024);
    passwd user{};
    passwd* foundUser = nullptr;
    if (::getpwuid_r(::geteuid(), &user, buffer.data(), buffer.size(), &foundUser) != 0 || !foundUser ||
        user.pw_gid != gid)
        return false;
    const QByteArray name(user.pw_name);
    std::vector<char> groupBuffer(64 * 1024);
    group entry{};
    group* foundGroup = nullptr;
    if (::getgrgid_r(gid, &entry, groupBuffer.data(), groupBuffer.size(), &foundGroup) != 0 || !foundGroup)
        return false;
    for (char** member = entry.gr_mem; *member; ++member) {
        if (name != *member)
            return false;
    }
    return true;
}

} // namespace

void prepareOwnFolder(const QString& folder, OthersMay others)
{
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent))
        failSystem(QStringLiteral("create the folder"), parent, errno);
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) == 0)
        return;
    if (errno != EEXIST)
        failSystem(QStringLiteral("create the folder"), folder, errno);
    // lstat: a link planted in its place must not lead this program's files, or a change of mode,
    // anywhere else.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        failSystem(QStringLiteral("read the folder"), folder, errno);
    if (S_ISLNK(info.st_mode))
        refuse(folder, QStringLiteral("is a link, which is not followed"));
    if (!S_ISDIR(info.st_mode))
        refuse(folder, QStringLiteral("is not a folder"));
    if (info.st_uid != ::geteuid())
        refuse(folder, QStringLiteral("belongs to another user"));
    const mode_t othersBits = S_IRWXO | (isUsersOwnGroup(info.st_gid) ? 0 : S_IRWXG);
    if ((info.st_mode & othersBits & (S_IWGRP | S_IWOTH)) != 0)
        refuse(folder, QStringLiteral("can be written by other users"));
    if (others == OthersMay::nothing && (info.st_mode & othersBits) != 0)
        refuse(folder, QStringLiteral("can be read or entered by other users"));
}

} // namespace tavrik
