#include "data/update/folder_copy.h"

#include "data/update/update_error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tavrik::update {

namespace {

constexpr int attempts = 5;

bool replaceFile(const QFileInfo& source, const QString& target)
{
    const QString fresh = target + QStringLiteral(".tavrik-new");
    QFile::remove(fresh);
    bool copied = false;
    if (source.isSymLink()) {
        // The link's own text, so a link relative to its folder stays relative after the move.
        std::error_code error;
        const auto linkTarget = std::filesystem::read_symlink(source.filePath().toStdString(), error);
        if (!error)
            std::filesystem::create_symlink(linkTarget, fresh.toStdString(), error);
        copied = !error;
    } else {
        copied = QFile::copy(source.filePath(), fresh) && QFile::setPermissions(fresh, source.permissions());
    }
    if (copied && ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    QFile::remove(fresh);
    return false;
}

void copyEntry(const QFileInfo& source, const QString& target)
{
    if (source.isDir() && !source.isSymLink()) {
        if (!QDir().mkpath(target))
            throw UpdateError(QStringLiteral("Could not make the folder %1").arg(target).toStdString());
        return;
    }
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (replaceFile(source, target))
            return;
        if (attempt < attempts)
            QThread::sleep(1);
    }
    throw UpdateError(QStringLiteral("Could not replace %1").arg(target).toStdString());
}

} // namespace

void copyFolderOver(const QString& from, const QString& to)
{
    const QDir source(from);
    if (!source.exists())
        throw UpdateError(QStringLiteral("The folder %1 does not exist").arg(from).toStdString());
    QDir().mkpath(to);
    // Folders come before what they hold, as the iterator walks down from the top.
    QDirIterator entries(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        copyEntry(entry, QDir(to).filePath(source.relativeFilePath(entry.filePath())));
    }
}

} // namespace tavrik::update
