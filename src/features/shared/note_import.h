#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tavrik::ui {

// A text file chosen for import: its name (without folders) and its whole text.
struct PickedTextFile {
    QString name;
    QString text;
};

using PickedTextFileHandler = std::function<void(const std::optional<PickedTextFile>&)>;
// Asks for one file and hands it over, or nothing when cancelled or unreadable. Callers take it as a
// value so that tests can stand in for the file dialog.
using TextFilePicker = std::function<void(QWidget* parent, PickedTextFileHandler done)>;

// The open-file dialog restricted to "md", "txt" and "markdown"; a file that cannot be read or is not
// UTF-8 gives nothing.
void pickTextFile(QWidget* parent, PickedTextFileHandler done);

struct ImportedNote {
    QString body;
    QString title;
};

// A heading "# …" on the first line becomes the title and the rest the body; else the whole text is
// the body and the file name, without a text extension, the title. Never fails.
ImportedNote parseMarkdownImport(const QString& fileName, const QString& text);

} // namespace tavrik::ui
