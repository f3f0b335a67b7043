#include "features/notes/note_document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>
#include <vector>

namespace tavrik::ui::noteDocument {

namespace {

// What joins a piece to the one before; absent on a block that starts a line.
constexpr int jointProperty = QTextFormat::UserProperty + 1;

bool isJointSpace(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A piece of a line and what joins it to the piece before (nothing on the first piece of a line).
struct Piece {
    QStringView text;
    std::optional<QString> joint;
};

// The line cut into pieces of at most maxPiece characters: at the last space or tab in the second half
// of half that length, which becomes the joint, else right there, never between the halves of a
// surrogate pair.
void cutLine(QStringView line, std::vector<Piece>& pieces)
{
    constexpr qsizetype target = maxPiece / 2;
    std::optional<QString> joint;
    while (line.size() > maxPiece) {
        qsizetype cut = target;
        while (cut > target / 2 && !isJointSpace(line[cut]))
            --cut;
        if (isJointSpace(line[cut])) {
            pieces.push_back({line.first(cut), joint});
            joint = QString(line[cut]);
            line = line.sliced(cut + 1);
        } else {
            cut = line[target - 1].isHighSurrogate() ? target - 1 : target;
            pieces.push_back({line.first(cut), joint});
            joint = QString();
            line = line.sliced(cut);
        }
    }
    pieces.push_back({line, joint});
}

// The text's lines as pieces; a piece without a joint starts a line.
std::vector<Piece> piecesOf(QStringView text)
{
    std::vector<Piece> pieces;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\n', start);
        cutLine(text.sliced(start, (end < 0 ? text.size() : end) - start), pieces);
        if (end < 0)
            return pieces;
        start = end + 1;
    }
}

void insertPieces(QTextCursor& cursor, const std::vector<Piece>& pieces)
{
    QTextBlockFormat lineStart = cursor.blockFormat();
    lineStart.clearProperty(jointProperty);
    // Lines go in together as one text where they can: a line end in it starts a block as the block
    // it ends, which is right only while that one is unmarked.
    bool inMarked = cursor.blockFormat().hasProperty(jointProperty);
    QString run;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0 && !pieces[i].joint && !inMarked) {
            run += u'\n';
        } else if (i > 0) {
            if (!run.isEmpty())
                cursor.insertText(run);
            run.clear();
            QTextBlockFormat format = lineStart;
            if (pieces[i].joint)
                format.setProperty(jointProperty, *pieces[i].joint);
            cursor.insertBlock(format, cursor.charFormat());
            inMarked = pieces[i].joint.has_value();
        }
        run += pieces[i].text;
    }
    if (!run.isEmpty())
        cursor.insertText(run);
}

std::optional<QString> jointOf(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    if (!format.hasProperty(jointProperty))
        return std::nullopt;
    return format.stringProperty(jointProperty);
}

} // namespace

void setText(QTextDocument& document, const QString& text)
{
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    QTextCursor cursor(&document);
    // One edit, so that the layout runs once over the whole text.
    cursor.beginEditBlock();
    insertPieces(cursor, piecesOf(text));
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
}

QString text(const QTextDocument& document)
{
    return text(document, 0, document.characterCount() - 1);
}

QString text(const QTextDocument& document, int from, int to)
{
    // The raw text keeps no-break spaces and other characters that toPlainText would rewrite.
    const QString raw = document.toRawText();
    QString text;
    text.reserve(to - from);
    int start = from;
    for (QTextBlock block = document.findBlock(from).next(); block.isValid() && block.position() <= to;
         block = block.next()) {
        const std::optional<QString> joint = jointOf(block);
        if (!joint)
            continue;
        const int separator = block.position() - 1;
        text += QStringView(raw).sliced(start, separator - start);
        text += *joint;
        start = separator + 1;
    }
    text += QStringView(raw).sliced(start, to - start);
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void insertText(QTextCursor& cursor, const QString& text)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertPieces(cursor, piecesOf(text));
    cursor.endEditBlock();
}

void insertLineEnd(QTextCursor& cursor)
{
    insertText(cursor, QStringLiteral("\n"));
}

bool joinsDirectly(const QTextBlock& block)
{
    const std::optional<QString> joint = jointOf(block);
    return joint && joint->isEmpty();
}

int documentPosition(const QTextDocument& document, qsizetype textPosition)
{
    qsizetype position = textPosition;
    for (QTextBlock block = document.firstBlock().next(); block.isValid() && block.position() <= position;
         block = block.next()) {
        if (joinsDirectly(block))
            ++position;
    }
    return int(position);
}

} // namespace tavrik::ui::noteDocument
