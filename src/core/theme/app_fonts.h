#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tavrik::ui {

// A font file of the application's own and the SHA-256 digest (hexadecimal) it must have.
struct FontFile {
    QString path;
    QByteArray sha256;
};

// The bundled Plus Jakarta Sans weights.
const std::vector<FontFile>& bundledFonts();

// Loads the files whose content matches its digest and returns the family they provide; an empty
// text when none loaded, so the system font stays in use. A mismatching file is never handed to the
// font engine.
QString loadVerifiedFonts(const std::vector<FontFile>& files);

} // namespace tavrik::ui
