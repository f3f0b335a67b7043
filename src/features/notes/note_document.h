#pragma once

#include <QString>

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace tavrik::ui {

// The text input lays out a whole paragraph again on every keystroke in it: a line of a megabyte would
// take most of a second. Its document therefore holds a long line as pieces, each a block of its own
// whose start is marked with what joins it to the piece before: the one white-space character the line
// had there, or nothing where a stretch had none. The text read back is exactly the text put in.
namespace noteDocument {

// A line longer than this is cut; the pieces are about half as long.
inline constexpr qsizetype maxPiece = 4000;

// Replaces the document's text, with undo history cleared.
void setText(QTextDocument& document, const QString& text);
// The text as the user wrote it: line ends "\n", joints as they were.
QString text(const QTextDocument& document);
// The same for the stretch between two positions of the document, as copying it gives it.
QString text(const QTextDocument& document, int from, int to);
// Inserts text at the cursor in place of its selection: its line ends start unmarked blocks and its
// long lines are cut as setText cuts them.
void insertText(QTextCursor& cursor, const QString& text);
// Starts a new line at the cursor, as Enter does, that is never taken for a piece of the line before.
void insertLineEnd(QTextCursor& cursor);

// True when the block continues the line of the block before it with nothing between them, so that
// the user's Backspace at its start and Delete at the end of the one before reach a character.
bool joinsDirectly(const QTextBlock& block);

// The position in the document of a position in the text: one further for each direct joint before it.
int documentPosition(const QTextDocument& document, qsizetype textPosition);

} // namespace noteDocument

} // namespace tavrik::ui
