#include "platform/own_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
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

// An existing folder, as lstat or fstat saw it: a real folder of this user's own that others may do no
// more with than `others` allows.
void checkExisting(const QString& folder, const struct stat& info, OthersMay others)
{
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

// A folder is opened by its own name only, never through a link.
constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

void checkHeld(const QString& folder, const HeldFolder& held, OthersMay others)
{
    struct stat info {};
    if (::fstat(held.descriptor(), &info) != 0)
        failSystem(QStringLiteral("read the folder"), folder, errno);
    checkExisting(folder, info, others);
}

// Says why a name could not be opened as a folder: a link or a file in its place is refused as such.
[[noreturn]] void failToOpen(const QString& folder, int parent, const QByteArray& name, int code)
{
    struct stat info {};
    if ((code == ELOOP || code == ENOTDIR) &&
        ::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        checkExisting(folder, info, OthersMay::list);
    failSystem(QStringLiteral("open the folder"), folder, code);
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
    checkExisting(folder, info, others);
}

HeldFolder::HeldFolder(int descriptor)
    : m_descriptor(descriptor)
{
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

HeldFolder::~HeldFolder()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

QString HeldFolder::path() const
{
    return QStringLiteral("/proc/self/fd/%1").arg(m_descriptor);
}

HeldFolder openOwnFolderWithin(const QString& top, const QString& folder, OthersMay others, MakeMissing make)
{
    const QString start = QDir::cleanPath(QDir(top).absolutePath());
    const QString end = QDir::cleanPath(QDir(folder).absolutePath());
    if (end != start && !end.startsWith(start + u'/'))
        refuse(folder, QStringLiteral("lies outside %1").arg(start));
    if (make == MakeMissing::yes && !QDir().mkpath(start))
        failSystem(QStringLiteral("create the folder"), start, errno);
    const QStringList names = end.mid(start.size()).split(u'/', Qt::SkipEmptyParts);
    HeldFolder held(::open(QFile::encodeName(start).constData(), directoryFlags));
    if (held.descriptor() < 0)
        failToOpen(start, AT_FDCWD, QFile::encodeName(start), errno);
    checkHeld(start, held, names.isEmpty() ? others : OthersMay::list);
    QString shown = start;
    for (qsizetype at = 0; at < names.size(); ++at) {
        shown += u'/' + names[at];
        const QByteArray name = QFile::encodeName(names[at]);
        int next = ::openat(held.descriptor(), name.constData(), directoryFlags);
        if (next < 0 && errno == ENOENT && make == MakeMissing::yes) {
            if (::mkdirat(held.descriptor(), name.constData(), 0700) != 0 && errno != EEXIST)
                failSystem(QStringLiteral("create the folder"), shown, errno);
            next = ::openat(held.descriptor(), name.constData(), directoryFlags);
        }
        if (next < 0)
            failToOpen(shown, held.descriptor(), name, errno);
        held = HeldFolder(next);
        checkHeld(shown, held, at + 1 == names.size() ? others : OthersMay::list);
    }
    return held;
}

} // namespace tavrik
