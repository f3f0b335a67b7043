/*
 * Asks for files with a dialog that does not block: open returns at once and the answer arrives
 * through the callback.
 */
#include "features/attachments/attachment_files.h"

#include <QFileDialog>
#include <QImageReader>

namespace tavrik::ui {

namespace {

QString imageFilter()
{
    QStringList patterns;
    // The formats "png" and "jpg" give the filter "(*.png *.jpg)"; the file dialog reads the
    // patterns between the brackets.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("(%1)").arg(patterns.join(u' '));
}

} // namespace

void pickAttachmentFiles(QWidget* parent, bool images, AttachmentFilesHandler done)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    if (images)
        dialog->setNameFilter(imageFilter());
    // The finished signal comes for accepting and cancelling alike, so the handler gets an answer
    // either way.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        done(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
    dialog->open();
}

} // namespace tavrik::ui
