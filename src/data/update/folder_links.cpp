/*
 * Decides from the link text alone whether symbolic links stay within a folder, without looking at
 * what they point to. checkLinksInside walks the tree and passes each link's path and raw text to
 * linkStaysInside, throwing at the first refusal; handOver runs it on the new program folder
 * before the helper is started.
 */
#include "data/update/folder_links.h"

#include "data/update/update_error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <filesystem>
#include <system_error>

namespace tavrik::update {

namespace {

bool isAbsoluteAnywhere(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) ||
           (path.size() > 1 && path.at(1) == QLatin1Char(':'));
}

} // namespace

bool linkStaysInside(const QString& linkPath, const QString& target)
{
    if (target.isEmpty() || isAbsoluteAnywhere(target) || isAbsoluteAnywhere(linkPath))
        return false;
    const QString cleanLink = QDir::cleanPath(linkPath);
    if (cleanLink.startsWith(QLatin1String("..")))
        return false;
    // The slashes count the folders above the link: lib/a/x.so has depth 2, so ../../bin/y passes
    // with two climbs and ../../../y is refused; a link at the top has depth 0 and may not climb.
    const qsizetype linkDepth = cleanLink.count(QLatin1Char('/'));
    qsizetype climbs = 0;
    bool descended = false;
    for (const QString& step : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("."))
            continue;
        if (step == QLatin1String("..")) {
            // In a/../b the a may itself be a link, and the .. would then climb from wherever it
            // leads.
            if (descended)
                return false;
            ++climbs;
        } else {
            descended = true;
        }
    }
    return climbs <= linkDepth;
}

void checkLinksInside(const QString& folder)
{
    const QDir root(folder);
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (!entry.isSymLink())
            continue;
        std::error_code error;
        const auto target =
            std::filesystem::read_symlink(QFile::encodeName(entry.filePath()).toStdString(), error);
        const QString relative = root.relativeFilePath(entry.filePath());
        if (error || !linkStaysInside(relative, QFile::decodeName(target.c_str())))
            throw UpdateError(
                QStringLiteral(
                    "Could not unpack the update: the link \"%1\" points outside the program folder")
                    .arg(relative)
                    .toStdString());
    }
}

} // namespace tavrik::update
