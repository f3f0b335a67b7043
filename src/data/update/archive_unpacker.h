#pragma once

#include <QString>

namespace tavrik::update {

// Expands a zip (or any archive libarchive reads) into the destination folder, in-process. An entry
// that would land outside the destination (an absolute path, a ".." step, a link pointing out) stops
// the unpacking. Throws UpdateError "Could not unpack the update: " and the reason.
void unpackArchive(const QString& archivePath, const QString& destination);

// Whether an entry's relative path stays inside the folder it is unpacked into.
bool staysInside(const QString& entryPath);

} // namespace tavrik::update
