/*
 * Brings a text file in as a note, in two separate steps. pickTextFile asks for a file and has
 * readTextFile check, read and decode it on a worker thread, then hands over either the text or a
 * TextFileError, which importErrorText turns into a message. parseMarkdownImport later splits the
 * text into title and body. It undoes what noteAsMarkdown writes, apart from the line break added
 * at the end.
 */
#include "features/export/text_import.h"

#include "features/export/white_space.h"
#include "l10n/gen/app_localizations.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

namespace tavrik::ui {

void pickTextFile(QWidget* parent, TextFilePickHandler done)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("*.md *.txt *.markdown"));
    // The result is delivered through the parent, not the dialog, because the dialog deletes
    // itself on closing and may be gone before the read ends. Without a parent the application
    // object takes its place.
    QObject* context = parent ? static_cast<QObject*>(parent) : QCoreApplication::instance();
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, context, done](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty())
            return done({});
        readTextFileInBackground(files.first()).then(context, [done](const TextFilePick& pick) {
            done(pick);
        });
    });
    dialog->open();
}

TextFilePick readTextFile(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const auto refused = [&name](TextFileError::Kind kind, const QString& detail = {}) {
        return TextFilePick{std::nullopt, TextFileError{kind, name, detail}};
    };
    // Looked at before opening: opening a pipe blocks until someone writes to it.
    if (info.exists() && !info.isFile())
        return refused(TextFileError::Kind::notRegularFile);
    // Refuses a large file before any of it is read; the size is checked again on the bytes
    // themselves.
    if (info.size() > maxImportBytes)
        return refused(TextFileError::Kind::tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(TextFileError::Kind::unreadable, file.errorString());
    // The path may have been swapped since it was looked at; the read stays bounded either way.
    if (file.isSequential())
        return refused(TextFileError::Kind::notRegularFile);
    // One byte more than allowed is asked for, so that a file that has grown shows itself: 5242880
    // bytes are accepted, 5242881 are too large.
    const QByteArray bytes = file.read(maxImportBytes + 1);
    // read() gives an empty or shorter array on failure, which would otherwise pass for a short
    // file.
    if (file.error() != QFileDevice::NoError)
        return refused(TextFileError::Kind::unreadable, file.errorString());
    if (bytes.size() > maxImportBytes)
        return refused(TextFileError::Kind::tooLarge);
    // Stateless: a file cut inside a character is an error, not a character held back for more bytes.
    QStringDecoder decode(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // The decoding happens in this conversion to QString, so hasError() can only be asked after
    // it.
    const QString text = decode(bytes);
    if (decode.hasError())
        return refused(TextFileError::Kind::notUtf8);
    return {PickedTextFile{name, text}, std::nullopt};
}

QFuture<TextFilePick> readTextFileInBackground(const QString& path)
{
    return QtConcurrent::run([path] { return readTextFile(path); });
}

QString importErrorText(const AppLocalizations& l10n, const TextFileError& error)
{
    // There is no default, so a compiler that checks enum switches can point out a new kind. The
    // unreadable case leaves the switch for the return below, which also carries the system's
    // message.
    switch (error.kind) {
    case TextFileError::Kind::notUtf8:
        return l10n.importNotUtf8(error.fileName);
    case TextFileError::Kind::notRegularFile:
        return l10n.importNotRegularFile(error.fileName);
    case TextFileError::Kind::tooLarge:
        return l10n.importTooLarge(error.fileName, int(maxImportMegabytes));
    case TextFileError::Kind::unreadable:
        break;
    }
    return l10n.importUnreadable(error.fileName, error.detail);
}

ImportedNote parseMarkdownImport(const QString& fileName, const QString& text)
{
    // split() gives one empty line for an empty text, so first() is valid even then.
    QStringList lines = text.split(u'\n');
    const QString first = trimWhiteSpaceStart(lines.first());
    // The space is required, so "## Part" is no title and stays in the body. A byte-order mark
    // before the "#" has been trimmed by now.
    if (first.startsWith(QLatin1String("# "))) {
        const QString title = trimWhiteSpace(first.mid(2));
        lines.removeFirst();
        // Drops the empty line after the heading: "# Plan\n\nBuy milk\n" gives the title "Plan"
        // and the body "Buy milk\n".
        const QString body = trimWhiteSpaceStart(lines.join(u'\n'));
        return {body, title.isEmpty() ? fileName : title};
    }
    static const QRegularExpression extension(QStringLiteral("\\.(md|txt|markdown)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString title = fileName;
    // Only the last extension goes, in any letter case: "Plan.MD" becomes "Plan", "a.txt.md"
    // becomes "a.txt".
    title.remove(extension);
    return {text, title};
}

} // namespace tavrik::ui
