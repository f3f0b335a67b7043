#pragma once

#include <QByteArray>
#include <QString>

namespace tavrik::media {

// Where local copies of server media (images, videos, recordings, speech) go: "media" in the user's own
// cache folder, never the temporary folder that every user of the machine can read.
QString userMediaFolder();

// Makes the folder for its owner alone (0700) when it is missing. One that exists keeps its mode, and is
// used only when it is a real folder of the user's own that no other user may read, enter or write in.
// Throws MediaCacheError when it cannot be made or is refused.
void makePrivateFolder(const QString& folder);

// Writes the bytes to path, readable by its owner alone (0600), inside a private folder made first. The
// bytes go to a temporary name renamed only once they are all written, so a cut write never passes for
// a copy. Throws MediaCacheError.
void writePrivateFile(const QString& path, const QByteArray& bytes);

// Copies the file at source to path in the same way, a block at a time, so that a large file never sits
// whole in memory. Throws MediaCacheError.
void copyPrivateFile(const QString& source, const QString& path);

} // namespace tavrik::media
