/*
 * Copies one folder over another in two phases, so that a failed step can be undone. stage writes
 * a full copy into a scratch folder inside the target and returns its entries in walk order;
 * SwapJournal then renames them into place one by one, moving whatever stood there into a second
 * scratch folder and recording each step. When a step throws, copyFolderOver runs the journal
 * backwards before the scratch folders are removed, because the old entries live in one of them
 * until then.
 */
#include "data/update/folder_copy.h"

#include "data/update/update_error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrik::update {

namespace {

// The path is relative to the source root, so the same string names the entry in the staging,
// target and moved-aside folders.
struct SourceEntry {
    QString path;
    enum class Kind { Folder, File, Link } kind;
};

// The default reads errno when the call is made, so the call must follow the failed system call
// directly; a caller that closes a file first saves the code and passes it.
[[noreturn]] void failCopy(const QString& what, const QString& path, int code = errno)
{
    throw UpdateError(QStringLiteral("%1 %2: %3")
                          .arg(what, path, QString::fromLocal8Bit(std::strerror(code)))
                          .toStdString());
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// lstat describes a link itself, so a dangling link still counts as existing. stage treats false
// as an error, swapIn as nothing to move aside.
bool entryExists(const QString& path, struct stat* status)
{
    return ::lstat(native(path).constData(), status) == 0;
}

// Every byte goes through write(2) and fsync(2), so a full disk is seen here and not after the swap.
void copyFileBytes(const QString& from, const QString& to, mode_t mode)
{
    const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        failCopy(QStringLiteral("Could not read"), from);
    // O_EXCL refuses a name that already exists, a link included. The umask can still narrow the
    // mode here, which is why fchmod sets it again at the end.
    const int out = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (out < 0) {
        const int code = errno;
        ::close(in);
        failCopy(QStringLiteral("Could not write"), to, code);
    }
    char buffer[64 * 1024];
    int failure = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            failure = got < 0 ? errno : 0;
            break;
        }
        // write may take less than asked: of 65536 bytes read, 40000 may go out first, and the
        // next round sends the remaining 25536 from buffer + 40000. An interrupted call adds
        // nothing and is tried again.
        for (ssize_t done = 0; done < got && !failure;) {
            const ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put < 0 && errno != EINTR)
                failure = errno;
            else if (put > 0)
                done += put;
        }
        if (failure)
            break;
    }
    if (!failure && (::fchmod(out, mode & 07777) != 0 || ::fsync(out) != 0))
        failure = errno;
    if (::close(out) != 0 && !failure)
        failure = errno;
    ::close(in);
    if (failure)
        failCopy(QStringLiteral("Could not write"), to, failure);
}

std::vector<SourceEntry> stage(const QString& from, const QString& staging)
{
    std::vector<SourceEntry> entries;
    const QDir source(from);
    // Folders come before what they hold, as the iterator walks down from the top.
    QDirIterator walk(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        const QFileInfo info = walk.fileInfo();
        const QString relative = source.relativeFilePath(info.filePath());
        const QString staged = QDir(staging).filePath(relative);
        struct stat status {};
        if (!entryExists(info.filePath(), &status))
            failCopy(QStringLiteral("Could not read"), info.filePath());
        // The link is recreated with the same text, not resolved, so a relative one leads to the
        // matching place once it is renamed into the target.
        if (S_ISLNK(status.st_mode)) {
            std::error_code error;
            const auto target = std::filesystem::read_symlink(native(info.filePath()).toStdString(), error);
            if (!error)
                std::filesystem::create_symlink(target, native(staged).toStdString(), error);
            if (error)
                failCopy(QStringLiteral("Could not write"), staged, error.value());
            entries.push_back({relative, SourceEntry::Kind::Link});
        } else if (S_ISDIR(status.st_mode)) {
            // Only a holder for staged files: swapIn makes the installed folder itself, with its
            // own mode, and never renames this one.
            if (::mkdir(native(staged).constData(), 0700) != 0)
                failCopy(QStringLiteral("Could not make the folder"), staged);
            entries.push_back({relative, SourceEntry::Kind::Folder});
        } else if (S_ISREG(status.st_mode)) {
            copyFileBytes(info.filePath(), staged, status.st_mode);
            entries.push_back({relative, SourceEntry::Kind::File});
        }
    }
    // Sockets, devices and pipes match no branch above, so they are neither staged nor installed.
    return entries;
}

// What the swap did so far, undone in reverse when a later step fails.
class SwapJournal {
public:
    SwapJournal(QString target, QString staging, QString previous)
        : m_target(std::move(target))
        , m_staging(std::move(staging))
        , m_previous(std::move(previous))
    {
    }

    void swapIn(const std::vector<SourceEntry>& entries, const MoveEntry& move)
    {
        for (const SourceEntry& entry : entries) {
            const QString installed = targetOf(entry.path);
            struct stat status {};
            const bool exists = entryExists(installed, &status);
            // A real folder is merged into, which keeps what only the target holds. A link to a
            // folder is no folder to lstat, so it is moved aside and a real folder takes its
            // place.
            if (entry.kind == SourceEntry::Kind::Folder && exists && S_ISDIR(status.st_mode))
                continue;
            if (exists)
                moveAside(entry.path, move);
            if (entry.kind == SourceEntry::Kind::Folder) {
                if (::mkdir(native(installed).constData(), 0755) != 0)
                    failCopy(QStringLiteral("Could not make the folder"), installed);
                // Recorded only after the step succeeded, so undo never removes something that
                // this swap did not put there.
                m_done.push_back({Step::MadeFolder, entry.path});
                continue;
            }
            if (!move(QDir(m_staging).filePath(entry.path), installed))
                failCopy(QStringLiteral("Could not replace"), installed);
            m_done.push_back({Step::MovedIn, entry.path});
        }
    }

    void undo() noexcept
    {
        // Backwards is required: for a replaced lib/a.so the journal holds MovedAside, then
        // MovedIn, so the new file is unlinked before the old one is renamed back, and a made
        // folder is emptied before its rmdir.
        for (auto step = m_done.rbegin(); step != m_done.rend(); ++step) {
            const QByteArray installed = native(targetOf(step->path));
            switch (step->kind) {
            case Step::MadeFolder:
                ::rmdir(installed.constData());
                break;
            case Step::MovedIn:
                ::unlink(installed.constData());
                break;
            case Step::MovedAside:
                ::rename(native(QDir(m_previous).filePath(step->path)).constData(), installed.constData());
                break;
            }
        }
        m_done.clear();
    }

private:
    enum class Step { MadeFolder, MovedIn, MovedAside };
    struct Done {
        Step kind;
        QString path;
    };

    QString targetOf(const QString& relative) const { return QDir(m_target).filePath(relative); }

    void moveAside(const QString& relative, const MoveEntry& move)
    {
        // The entry's parents are made here first, as lib for lib/a.so, since a folder merged in
        // place was never moved aside itself.
        const QString aside = QDir(m_previous).filePath(relative);
        if (!QDir().mkpath(QFileInfo(aside).path()) || !move(targetOf(relative), aside))
            failCopy(QStringLiteral("Could not move aside"), targetOf(relative));
        m_done.push_back({Step::MovedAside, relative});
    }

    QString m_target;
    QString m_staging;
    QString m_previous;
    std::vector<Done> m_done;
};

// A folder of its own inside `parent`, made atomically and removed with all it holds when done.
class ScratchFolder {
public:
    ScratchFolder(const QString& parent, const char* prefix)
    {
        QByteArray pattern = native(QDir(parent).filePath(QString::fromLatin1(prefix))) + "XXXXXX";
        if (!::mkdtemp(pattern.data()))
            failCopy(QStringLiteral("Could not make a folder in"), parent);
        m_path = QFile::decodeName(pattern);
    }
    ~ScratchFolder() { QDir(m_path).removeRecursively(); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

bool renameEntry(const QString& from, const QString& to)
{
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

} // namespace

void copyFolderOver(const QString& from, const QString& to, const MoveEntry& move)
{
    if (!QFileInfo(from).isDir())
        throw UpdateError(QStringLiteral("The folder %1 does not exist").arg(from).toStdString());
    // Beside the program, so every entry is renamed within one file system.
    const ScratchFolder staging(to, ".tavrik-staging-");
    // Destroyed after the catch block has run, so undo still finds the old entries here; after a
    // success its removal discards them.
    const ScratchFolder previous(to, ".tavrik-previous-");
    const std::vector<SourceEntry> entries = stage(from, staging.path());
    SwapJournal journal(to, staging.path(), previous.path());
    try {
        journal.swapIn(entries, move ? move : MoveEntry(renameEntry));
    } catch (...) {
        journal.undo();
        throw;
    }
}

} // namespace tavrik::update
