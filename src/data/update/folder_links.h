#pragma once

#include <QString>

namespace tavrik::update {

// Whether a symbolic link at `linkPath`, relative to a folder, with the link text `target` points
// inside that folder wherever the folder is copied to. Only a relative target whose ".." steps all
// come first and climb no higher than the link's own folder counts: those steps then pass real
// folders only, so no chain of links can lead out either.
bool linkStaysInside(const QString& linkPath, const QString& target);

// Reads every link under the folder, following none, and throws UpdateError "Could not unpack the
// update: " naming the first one that points outside it.
void checkLinksInside(const QString& folder);

} // namespace tavrik::update
