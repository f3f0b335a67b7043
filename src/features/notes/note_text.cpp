/*
 * Stateless text helpers for notes: line ends, tick boxes, card previews, pieces for reading aloud
 * and checklist text. checkboxEdit and checklistAddition only describe a change, which the caller
 * has to apply. checkboxEdit finds lines by "\n" alone, so text with lone "\r" line ends has to
 * pass through normalizedNoteText first.
 */
#include "features/notes/note_text.h"

#include "features/notes/note_block_render.h"

#include <QRegularExpression>
#include <QTextDocument>

namespace tavrik::ui {

QString normalizedNoteText(QString text)
{
    if (!text.contains(u'\r'))
        return text;
    // The pair goes first: were every "\r" replaced before it, "a\r\nb" would become "a\n\nb",
    // with a blank line that was never there.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

bool hasVisibleText(QStringView text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return true;
    }
    return false;
}

std::optional<CheckboxEdit> checkboxEdit(const QString& text, int index, qsizetype from)
{
    static const QRegularExpression checkRe(QStringLiteral("^(\\s*[-*+]\\s+)\\[( |x|X)\\]"));
    if (index < 0 || from < 0 || from > text.size())
        return std::nullopt;
    int count = 0;
    qsizetype lineStart = from;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
        const QRegularExpressionMatch match = checkRe.match(line);
        if (match.hasMatch()) {
            if (count == index) {
                const bool ticked = match.capturedView(2) != QLatin1String(" ");
                // For "a\n- [x] b" and index 0, the line starts at 2 and its bullet part is 2
                // long, so the position is 2 + 2 + 1 = 5, the "x", and a space replaces it.
                return CheckboxEdit{lineStart + match.capturedEnd(1) + 1, ticked ? u' ' : u'x'};
            }
            ++count;
        }
        lineStart = lineEnd + 1;
    }
    return std::nullopt;
}

QString noteCardText(const QString& body, int lines, qsizetype maxChars)
{
    QString head = body.left(maxChars);
    // A cut inside a surrogate pair would leave half a character at the end, so that half goes
    // too.
    if (head.size() < body.size() && !head.isEmpty() && head.back().isHighSurrogate())
        head.chop(1);
    QTextDocument document;
    document.setMarkdown(renderableMarkdown(head),
                         QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                         QTextDocument::MarkdownNoHTML));
    QStringList shown;
    // A cut body counts as having more, even when only blank text follows the cut.
    bool more = head.size() < body.size();
    for (const QString& line : document.toPlainText().split(u'\n')) {
        if (!hasVisibleText(line))
            continue;
        if (shown.size() == lines) {
            more = true;
            break;
        }
        shown << line.trimmed();
    }
    QString text = shown.join(u'\n');
    if (more && !text.isEmpty())
        text += QStringLiteral("…");
    return text;
}

QStringList readAloudChunks(const QString& body)
{
    // The greedy middle takes a run of blank lines as one cut; a single line end stays inside its
    // piece.
    static const QRegularExpression blankLine(QStringLiteral("\\n\\s*\\n"));
    QStringList chunks;
    for (const QString& piece : body.split(blankLine)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            chunks << trimmed;
    }
    return chunks;
}

QString checklistAddition(bool textIsEmpty, const QString& firstItem, const QString& secondItem)
{
    if (textIsEmpty)
        return firstItem + u'\n' + secondItem;
    return QStringLiteral("\n- [ ] ");
}

} // namespace tavrik::ui
