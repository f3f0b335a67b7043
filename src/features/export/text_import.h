#pragma once

#include <QFuture>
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

// The largest file read for import: 5 MB, far beyond any note typed by hand. Reading more would hold
// all of it in memory and lay it out in one note.
inline constexpr qint64 maxImportMegabytes = 5;
inline constexpr qint64 maxImportBytes = maxImportMegabytes * 1024 * 1024;

// Why a chosen file gave no text.
struct TextFileError {
    enum class Kind { unreadable, notUtf8, notRegularFile, tooLarge };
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

// The open-file dialog restricted to "md", "txt" and "markdown". The file is read off the interface
// thread; done runs on the parent's thread, and not at all once the parent is gone.
void pickTextFile(QWidget* parent, TextFilePickHandler done);
// The whole file as UTF-8 text. Only a regular file of at most maxImportBytes is read: anything else
// (a folder, a device such as /dev/zero, a pipe that would block until written to), a larger file, one
// that cannot be read or is not valid UTF-8 gives an error instead. Blocks: see readTextFileInBackground.
TextFilePick readTextFile(const QString& path);
// readTextFile on a worker thread.
QFuture<TextFilePick> readTextFileInBackground(const QString& path);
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
