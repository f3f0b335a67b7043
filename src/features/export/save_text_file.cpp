/*
 * Saves a text to a place the user picks and reports how it went. saveTextFile hands the picker a
 * callback and returns a future at once; when the callback gets a path, it writes the bytes
 * through writeWhole, shows a toast and finishes the future. pickSavePath is the picker used by
 * default and answers after its dialog closes.
 */
#include "features/export/save_text_file.h"

#include "features/shared/toast.h"
#include "core/l10n/localization.h"

#include <QFileDialog>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>

#include <memory>

namespace tavrik::ui {

void pickSavePath(QWidget* parent, const QString& title, const QString& suggestedName,
                  const QString& extension, SavePathHandler done)
{
    auto* dialog = new QFileDialog(parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("*.") + extension);
    dialog->setDefaultSuffix(extension);
    dialog->selectFile(suggestedName);
    // finished comes for both accepting and cancelling, so done is answered either way. The dialog
    // deletes itself on closing, so its files are read here.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty())
            return done(std::nullopt);
        done(files.first());
    });
    // open() returns at once; the answer arrives through the handler above.
    dialog->open();
}

std::optional<QString> writeWhole(QSaveFile& file, const QByteArray& bytes)
{
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        // Taken before cancelWriting, which puts an error of its own in place of the real one. A
        // short write counts as a failure too.
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

QFuture<std::optional<QString>> saveTextFile(QWidget* context, Localization& localization,
                                             const QString& fileName, const QString& text,
                                             const SavePathPicker& pickPath)
{
    // Shared because a std::function must be copyable and a QPromise can only be moved.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    // The part after the last dot: "a.b.md" gives "md". Without a dot it would be the whole name.
    const QString extension = fileName.section(u'.', -1);
    const QByteArray bytes = text.toUtf8();
    QPointer<QWidget> shown(context);
    Localization* texts = &localization;
    pickPath(context, localization.l10n().exportSaveTitle(fileName), fileName, extension,
             [promise, shown, texts, fileName, bytes](const std::optional<QString>& path) {
                 // Stays empty on cancelling and on a failed write, so the caller cannot tell the
                 // two apart.
                 std::optional<QString> saved;
                 if (path) {
                     QSaveFile file(*path);
                     const std::optional<QString> error = writeWhole(file, bytes);
                     if (!error)
                         saved = path;
                     if (shown) {
                         Toast::show(shown, error ? texts->l10n().exportCouldNotSave(*error)
                                                  : texts->l10n().exportSaved(fileName));
                     }
                 }
                 promise->addResult(saved);
                 promise->finish();
             });
    return promise->future();
}

} // namespace tavrik::ui
