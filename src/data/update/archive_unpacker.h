#pragma once

#include <QString>
#include <QtGlobal>

namespace tavrik::update {

// The most that one entry, and all entries together, may unpack to. The program folder the build makes
// is a few percent of either, libraries bundled beside it included.
inline constexpr qint64 maxUnpackedEntryBytes = qint64(256) * 1024 * 1024;
inline constexpr qint64 maxUnpackedBytes = qint64(1024) * 1024 * 1024;

// Expands a zip (or any archive libarchive reads) into the destination folder, in-process. An entry
// that would land outside the destination (an absolute path, a ".." step, a link pointing out), or that
// would take either size above past its limit, stops the unpacking before it is written. Throws
// UpdateError "Could not unpack the update: " and the reason.
void unpackArchive(const QString& archivePath, const QString& destination);

// Whether an entry's relative path stays inside the folder it is unpacked into.
bool staysInside(const QString& entryPath);

} // namespace tavrik::update
