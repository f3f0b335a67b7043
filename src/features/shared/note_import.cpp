/*
 * Lets the user pick a text file and splits its text into a note's title and body. The two steps
 * are independent: pickTextFile() delivers name and text through a callback, and
 * parseMarkdownImport() works on plain strings without touching the disk.
 */
#include "features/shared/note_import.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace tavrik::ui {

namespace {

QString trimmedStart(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

} // namespace

// Returns at once, and the answer comes later through done. The dialog deletes itself after
// closing.
void pickTextFile(QWidget* parent, PickedTextFileHandler done)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("*.md *.txt *.markdown"));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty())
            return done(std::nullopt);
        QFile file(files.first());
        if (!file.open(QIODevice::ReadOnly))
            return done(std::nullopt);
        QStringDecoder decode(QStringDecoder::Utf8);
        // The decoder works lazily, so the result must be stored as a QString here: the conversion
        // runs the decoding, and hasError() says nothing about this file before that.
        const QString text = decode(file.readAll());
        // Not UTF-8: nothing is imported.
        if (decode.hasError())
            return done(std::nullopt);
        done(PickedTextFile{QFileInfo(file).fileName(), text});
    });
    dialog->open();
}

// "# Trip", a blank line and "Pack bags" give the title "Trip" and the body "Pack bags". A first
// line "## Trip" is no title, as the "#" must be followed by a space.
ImportedNote parseMarkdownImport(const QString& fileName, const QString& text)
{
    QString content = text;
    // A byte-order mark is not part of the first line.
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    QStringList lines = content.split(u'\n');
    // split() returns at least one entry even for empty text, so first() is valid.
    const QString first = trimmedStart(lines.first());
    if (first.startsWith(QLatin1String("# "))) {
        // Trimming also removes the carriage return that splitting at line feeds leaves in files
        // with Windows line ends.
        QString title = first.mid(2).trimmed();
        lines.removeFirst();
        const QString body = trimmedStart(lines.join(u'\n'));
        return {body, title.isEmpty() ? fileName : title};
    }
    static const QRegularExpression extension(QStringLiteral("\\.(md|txt|markdown)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Only the last extension goes, in either case: "plan.v2.MD" becomes "plan.v2".
    QString title = fileName;
    title.remove(extension);
    return {text, title};
}

} // namespace tavrik::ui
