#pragma once

#include <QString>

namespace tavrik::ui {

struct ImportedNote {
    QString body;
    QString title;
};

// A heading "# …" on the first line becomes the title and the rest the body; else the whole text is
// the body and the file name, without a text extension, the title. Never fails.
ImportedNote parseMarkdownImport(const QString& fileName, const QString& text);

} // namespace tavrik::ui
