/*
 * Splits an imported text into a title and a body, from a leading heading or else from the file
 * name.
 */
#include "features/shell/note_import.h"

#include <QRegularExpression>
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

ImportedNote parseMarkdownImport(const QString& fileName, const QString& text)
{
    QString content = text;
    // A byte-order mark is not part of the first line.
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    // Splitting an empty text still gives one empty line, so first() has something to return.
    QStringList lines = content.split(u'\n');
    const QString first = trimmedStart(lines.first());
    if (first.startsWith(QLatin1String("# "))) {
        QString title = first.mid(2).trimmed();
        lines.removeFirst();
        // For "# Plan", a blank line and "Buy milk", the title is Plan and the body Buy milk,
        // without the blank line.
        const QString body = trimmedStart(lines.join(u'\n'));
        return {body, title.isEmpty() ? fileName : title};
    }
    static const QRegularExpression extension(QStringLiteral("\\.(md|txt|markdown)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString title = fileName;
    title.remove(extension);
    return {text, title};
}

} // namespace tavrik::ui
