#pragma once

#include <QString>

#include <functional>

namespace tavrik::update {

// Renames one entry to another name in the same file system: rename(2), unless a test stands in.
using MoveEntry = std::function<bool(const QString& from, const QString& to)>;

// Installs every file, link and folder under `from` over `to`, keeping what only `to` holds. All of it
// is first written to a staging folder inside `to`, and only once every byte is there are the entries
// renamed into place, each old one moved aside first. A failure at any step puts `to` back as it was
// and throws UpdateError with the reason. A link in `to` is never followed: where the new version has
// a folder or a file, the link itself is replaced.
void copyFolderOver(const QString& from, const QString& to, const MoveEntry& move = {});

} // namespace tavrik::update
