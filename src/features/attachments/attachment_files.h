#pragma once

#include <QStringList>

#include <functional>

class QWidget;

namespace tavrik::ui {

using AttachmentFilesHandler = std::function<void(const QStringList& paths)>;
// Asks for several files, images only when asked; hands over the chosen paths in the dialog's order, or
// none when cancelled. Callers take it as a value so that tests can stand in for the file dialog.
using AttachmentFilePicker = std::function<void(QWidget* parent, bool images, AttachmentFilesHandler done)>;

// The open-files dialog.
void pickAttachmentFiles(QWidget* parent, bool images, AttachmentFilesHandler done);

} // namespace tavrik::ui
