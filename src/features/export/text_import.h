#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// A text file chosen for import: its name (without folders) and its whole text.
struct PickedTextFile {
    QString name;
    QString text;
};

// Why a chosen file gave no text.
struct TextFileError {
    enum class Kind { unreadable, notUtf8 };
    Kind kind;
    QString fileName;
    // The file system's own words, for an unreadable file.
    QString detail;
};

// What the open-file dialog led to: nothing when cancelled, else the file or why it could not be read.
struct TextFilePick {
    std::optional<PickedTextFile> file;
    std::optional<TextFileError> error;
};

using TextFilePickHandler = std::function<void(const TextFilePick& pick)>;
// Asks for one file and hands over what came of it. Callers take it as a value so that tests can stand
// in for the file dialog.
using TextFilePicker = std::function<void(QWidget* parent, TextFilePickHandler done)>;

// The open-file dialog restricted to "md", "txt" and "markdown".
void pickTextFile(QWidget* parent, TextFilePickHandler done);
// The whole file as UTF-8 text; a file that cannot be read or is not valid UTF-8 gives an error instead.
TextFilePick readTextFile(const QString& path);
// The one message that tells the user why nothing was imported.
QString importErrorText(const AppLocalizations& l10n, const TextFileError& error);

struct ImportedNote {
    QString body;
    QString title;
};

// A heading "# …" on the first line becomes the title and the rest the body; else the whole text is
// the body and the file name, without a text extension, the title. Never fails.
ImportedNote parseMarkdownImport(const QString& fileName, const QString& text);

} // namespace tavrik::ui
