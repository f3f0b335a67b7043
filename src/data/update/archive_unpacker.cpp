#include "data/update/archive_unpacker.h"

#include "data/update/folder_links.h"
#include "data/update/update_error.h"

#include <QDir>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace tavrik::update {

namespace {

using ReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;
using DiskWriter = std::unique_ptr<archive, decltype(&archive_write_free)>;

[[noreturn]] void failUnpacking(const QString& reason)
{
    throw UpdateError(QStringLiteral("Could not unpack the update: %1").arg(reason).toStdString());
}

QString errorOf(archive* handle)
{
    const char* text = archive_error_string(handle);
    QString reason = text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
    if (const int code = archive_errno(handle); code > 0)
        reason += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(code)));
    return reason;
}

QString pathOf(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    const char* plain = archive_entry_pathname(entry);
    return plain ? QString::fromLocal8Bit(plain) : QString();
}

// Every link is checked again once the copied folder is known; here it must stay in the unpacked one.
void checkLinkOf(const QString& entryPath, archive_entry* entry)
{
    const char* target = archive_entry_symlink(entry);
    if (target && !linkStaysInside(entryPath, QString::fromUtf8(target)))
        failUnpacking(QStringLiteral("the link \"%1\" points outside the update folder").arg(entryPath));
    const char* hardlink = archive_entry_hardlink(entry);
    if (hardlink && !staysInside(QString::fromUtf8(hardlink)))
        failUnpacking(QStringLiteral("the link \"%1\" points outside the update folder").arg(entryPath));
}

// A write below ARCHIVE_OK left the file short or wrong (a full disk is only a warning to libarchive).
void requireWritten(int status, archive* writer)
{
    if (status != ARCHIVE_OK)
        failUnpacking(errorOf(writer));
}

QString sizeText(qint64 bytes)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    constexpr qint64 gibibyte = 1024 * mebibyte;
    return bytes % gibibyte == 0 ? QStringLiteral("%1 GiB").arg(bytes / gibibyte)
                                 : QStringLiteral("%1 MiB").arg(bytes / mebibyte);
}

// What an entry unpacks to is its end, holes of a sparse file included: the helper writes every byte
// of it when it copies the folder.
void checkUnpackedSize(const QString& entryPath, qint64 entryBytes, qint64 before)
{
    if (entryBytes > maxUnpackedEntryBytes)
        failUnpacking(QStringLiteral("the entry \"%1\" is larger than %2")
                          .arg(entryPath, sizeText(maxUnpackedEntryBytes)));
    if (before + entryBytes > maxUnpackedBytes)
        failUnpacking(QStringLiteral("the update unpacks to more than %1").arg(sizeText(maxUnpackedBytes)));
}

} // namespace

bool staysInside(const QString& entryPath)
{
    if (entryPath.isEmpty() || entryPath.startsWith(QLatin1Char('/')) ||
        entryPath.contains(QLatin1Char('\\')) ||
        (entryPath.size() > 1 && entryPath.at(1) == QLatin1Char(':')))
        return false;
    int depth = 0;
    for (const QString& step : entryPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (step == QLatin1String(".."))
            --depth;
        else if (step != QLatin1String("."))
            ++depth;
        if (depth < 0)
            return false;
    }
    return true;
}

void unpackArchive(const QString& archivePath, const QString& destination)
{
    if (!QDir().mkpath(destination))
        failUnpacking(QStringLiteral("the folder \"%1\" cannot be made").arg(destination));
    // Entries are written under the full path of the folder, so no link above it may count as one of theirs.
    const QString root = QDir(destination).canonicalPath();

    ReadArchive reader(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(reader.get());
    archive_read_support_format_tar(reader.get());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_filter_xz(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) !=
        ARCHIVE_OK)
        failUnpacking(errorOf(reader.get()));

    DiskWriter writer(archive_write_disk_new(), archive_write_free);
    // libarchive's own guards stay on behind the checks here: no "..", and no writing through a link.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS);

    archive_entry* entry = nullptr;
    qint64 unpacked = 0;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            failUnpacking(errorOf(reader.get()));
        const QString path = pathOf(entry);
        if (!staysInside(path))
            failUnpacking(QStringLiteral("the entry \"%1\" would land outside the update folder").arg(path));
        checkLinkOf(path, entry);
        const auto type = archive_entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)
            failUnpacking(QStringLiteral("the entry \"%1\" is not a file, a folder or a link").arg(path));

        archive_entry_set_pathname_utf8(entry, (root + QLatin1Char('/') + path).toUtf8().constData());
        if (const char* hardlink = archive_entry_hardlink(entry))
            archive_entry_set_hardlink_utf8(
                entry, (root + QLatin1Char('/') + QString::fromUtf8(hardlink)).toUtf8().constData());
        // The size the entry declares is refused before anything is written; one it does not declare, or
        // that its data outgrows, as the data comes.
        qint64 entryBytes = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        checkUnpackedSize(path, entryBytes, unpacked);
        requireWritten(archive_write_header(writer.get(), entry), writer.get());
        if (type == AE_IFREG) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            int read = ARCHIVE_OK;
            while ((read = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
                entryBytes = std::max(entryBytes, qint64(offset) + qint64(size));
                checkUnpackedSize(path, entryBytes, unpacked);
                requireWritten(archive_write_data_block(writer.get(), block, size, offset), writer.get());
            }
            if (read != ARCHIVE_EOF)
                failUnpacking(errorOf(reader.get()));
        }
        requireWritten(archive_write_finish_entry(writer.get()), writer.get());
        unpacked += entryBytes;
    }
    requireWritten(archive_write_close(writer.get()), writer.get());
}

} // namespace tavrik::update
