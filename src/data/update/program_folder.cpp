/*
 * Answers questions about folders on disk for the installer: whether the program's folder may be
 * replaced, and where the new program lies in the unpacked archive.
 */
#include "data/update/program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace tavrik::update {

bool isPackagedCopy(const QString& programFolder)
{
    const QFileInfo info(programFolder);
    // Links are resolved, so a folder reached through a link into /usr/ counts too; a missing
    // folder has no canonical path.
    const QString path = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    return path.startsWith(QLatin1String("/usr/"));
}

bool isWritableFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tavrik-write-probe-XXXXXX")));
    return probe.open();
}

QString sourceFolderOf(const QString& unpacked, const QString& programFileName)
{
    const QDir root(unpacked);
    if (QFileInfo(root.filePath(programFileName)).isFile())
        return root.absolutePath();
    const QStringList folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // Hidden folders count, so app beside .extra gives no answer.
    if (folders.size() == 1 &&
        QFileInfo(root.filePath(folders.front() + QLatin1Char('/') + programFileName)).isFile())
        return root.absoluteFilePath(folders.front());
    return {};
}

} // namespace tavrik::update
