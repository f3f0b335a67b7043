#pragma once

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

class QSaveFile;
class QWidget;

namespace tavrik::ui {

class Localization;

using SavePathHandler = std::function<void(const std::optional<QString>& path)>;
// Asks where to save: the dialog's title, the suggested name and the one extension allowed; gives the
// chosen path, or none when cancelled. Callers take it as a value so that tests can answer it.
using SavePathPicker = std::function<void(QWidget* parent, const QString& title, const QString& suggestedName,
                                          const QString& extension, SavePathHandler done)>;

// The save-file dialog.
void pickSavePath(QWidget* parent, const QString& title, const QString& suggestedName,
                  const QString& extension, SavePathHandler done);

// Writes the bytes through the save file and commits them, so that a file already at that path is
// replaced only once the new one is whole on the disk; on failure the old file stays. Gives the failure's
// text, or none on success.
std::optional<QString> writeWhole(QSaveFile& file, const QByteArray& bytes);

// Asks where to save fileName and writes text there as UTF-8, then tells the user "Saved …" or why it
// failed, while context is still shown. Gives the chosen path, or none when cancelled or failed.
QFuture<std::optional<QString>> saveTextFile(QWidget* context, Localization& localization,
                                             const QString& fileName, const QString& text,
                                             const SavePathPicker& pickPath = pickSavePath);

} // namespace tavrik::ui
