#pragma once

#include <QByteArray>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace tavrik::test {

// One entry of an archive made by a test: a file with its bytes, a folder, or a link to `target`.
struct ArchiveEntry {
    enum class Kind { File, Folder, Link, HardLink };
    QString path;
    QByteArray bytes;
    Kind kind = Kind::File;
    QString target;
    int mode = 0644;
    // Above zero, a file of this size whose bytes come first and the rest is a hole: a few bytes in the
    // archive for a file of any size. A tar only.
    qint64 sparseSize = 0;
};

enum class ArchiveFormat { Zip, Tar };

// The bytes of an archive that holds exactly the entries given, unchecked, bad ones included. Zip
// has no hard links: those need a tar.
inline QByteArray archiveOf(const std::vector<ArchiveEntry>& entries, ArchiveFormat format)
{
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
    if (format == ArchiveFormat::Zip)
        archive_write_set_format_zip(writer.get());
    else
        archive_write_set_format_pax_restricted(writer.get());
    qsizetype room = 1024 * 1024;
    for (const ArchiveEntry& item : entries)
        room += item.bytes.size() + 1024;
    QByteArray out(room, '\0');
    size_t used = 0;
    if (archive_write_open_memory(writer.get(), out.data(), out.size(), &used) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(writer.get()));
    for (const ArchiveEntry& item : entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                            archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), item.path.toUtf8().constData());
        switch (item.kind) {
        case ArchiveEntry::Kind::File:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_size(entry.get(), item.sparseSize > 0 ? item.sparseSize : item.bytes.size());
            if (item.sparseSize > 0)
                archive_entry_sparse_add_entry(entry.get(), 0, item.bytes.size());
            break;
        case ArchiveEntry::Kind::Folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            break;
        case ArchiveEntry::Kind::Link:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink_utf8(entry.get(), item.target.toUtf8().constData());
            break;
        case ArchiveEntry::Kind::HardLink:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_hardlink_utf8(entry.get(), item.target.toUtf8().constData());
            break;
        }
        archive_entry_set_perm(entry.get(), item.kind == ArchiveEntry::Kind::Folder ? 0755 : item.mode);
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK)
            throw std::runtime_error(archive_error_string(writer.get()));
        if (item.kind == ArchiveEntry::Kind::File && !item.bytes.isEmpty())
            archive_write_data(writer.get(), item.bytes.constData(), item.bytes.size());
    }
    archive_write_close(writer.get());
    out.truncate(static_cast<qsizetype>(used));
    return out;
}

inline QByteArray zipArchive(const std::vector<ArchiveEntry>& entries)
{
    return archiveOf(entries, ArchiveFormat::Zip);
}

} // namespace tavrik::test
