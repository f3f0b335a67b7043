#pragma once

#include <QString>

namespace tavrik::update {

inline constexpr const char* packagedCopyMessage =
    "This copy was installed by the system's package manager: updates come from there.";

// A program folder inside /usr belongs to the system's package manager, which also brings its updates.
bool isPackagedCopy(const QString& programFolder);

// Whether a file can really be made in the folder; permission bits alone do not say so (a read-only
// file system, or a folder of another user).
bool isWritableFolder(const QString& folder);

// Where the new program sits in an unpacked archive: the folder itself when it holds the program
// file, else its only sub-folder when that one does; empty when neither does.
QString sourceFolderOf(const QString& unpacked, const QString& programFileName);

} // namespace tavrik::update
