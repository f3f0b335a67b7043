#pragma once

#include <QString>

namespace tavrik::update {

// Copies every file, link and folder under `from` over `to`, replacing what is there. Each file is
// written beside its target and renamed over it, so a file still open or running is swapped whole,
// and a busy file is tried five times, a second apart. Throws UpdateError naming the file that failed.
void copyFolderOver(const QString& from, const QString& to);

} // namespace tavrik::update
