/*
 * Runs a plain-text input over a document that stores a long line as several blocks, so that
 * Enter, deleting, copying and pasting act on the text as written and not on the blocks. Enter and
 * paste insert through noteDocument, which marks blocks that continue a line, and copying reads
 * those marks back. Edits made here work on the copy that textCursor() returns, so each ends with
 * setTextCursor. From showDocument on, every change of the contents also settles the layout
 * direction again.
 */
#include "features/notes/note_editor.h"

#include "core/direction/text_direction.h"
#include "features/notes/note_document.h"
#include "features/notes/note_text.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>

#include <algorithm>

namespace tavrik::ui {

namespace {

constexpr int fontPixels = 14;

} // namespace

NoteEditor::NoteEditor(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("noteEditor"));
    QFont editorFont = font();
    editorFont.setPixelSize(fontPixels);
    setFont(editorFont);
    setFrameShape(QFrame::NoFrame);
    setBackgroundVisible(false);
}

void NoteEditor::showDocument(QTextDocument* document)
{
    // QPlainTextEdit accepts only a document laid out by QPlainTextDocumentLayout, so this comes
    // before setDocument. The document owns the layout.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    setDocument(document);
    document->setDefaultFont(font());
    // Reads only the opening lines, up to the first letter, so typing costs nothing here however long
    // the note is.
    connect(document, &QTextDocument::contentsChanged, this, &NoteEditor::followDirection);
    // The signal tells only of later changes; the text already there needs this first call.
    followDirection();
}

void NoteEditor::followDirection()
{
    Qt::LayoutDirection direction = Qt::LeftToRight;
    // Blocks without a letter are passed over: after a first line "123" the second line decides.
    // With no letter anywhere the direction stays left to right.
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (directionOf(text) == Qt::RightToLeft) {
            direction = Qt::RightToLeft;
            break;
        }
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
            break;
    }
    // Until a direction is set explicitly the widget inherits its parent's, so the first call sets
    // it even when it already matches.
    if (layoutDirection() != direction || !testAttribute(Qt::WA_SetLayoutDirection))
        setLayoutDirection(direction);
    setPlainTextDirection(*document(), direction);
}

void NoteEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        event->accept();
        return;
    }
    if (!isReadOnly() && editAcrossPieces(event)) {
        event->accept();
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool NoteEditor::editAcrossPieces(QKeyEvent* event)
{
    QTextCursor cursor = textCursor();
    // The base class would split the block with its format copied, joint mark included, and the
    // new line would read back as part of the old one.
    if (event->matches(QKeySequence::InsertParagraphSeparator)) {
        noteDocument::insertLineEnd(cursor);
        setTextCursor(cursor);
        return true;
    }
    // A selection is removed whole by the base class, joints within it included.
    if (cursor.hasSelection())
        return false;
    // Where two pieces join with nothing between them, the key removes the joint and the character
    // beyond it, as it would in one line.
    const QTextBlock block = cursor.block();
    const bool backspace = event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier &&
                           cursor.atBlockStart() && noteDocument::joinsDirectly(block);
    const bool forward = event->matches(QKeySequence::Delete) && cursor.atBlockEnd() &&
                         noteDocument::joinsDirectly(block.next());
    if (!backspace && !forward)
        return false;
    cursor.beginEditBlock();
    // With pieces "abc" and "def", Backspace at the start of "def" first merges them to "abcdef",
    // then removes "c". The edit block makes both one undo step.
    for (int i = 0; i < 2; ++i) {
        if (backspace)
            cursor.deletePreviousChar();
        else
            cursor.deleteChar();
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
    return true;
}

void NoteEditor::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A menu or a dialog of this window borrows the focus and gives it back; only a real move leaves.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        emit focusLost();
}

bool NoteEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

QMimeData* NoteEditor::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    // Joints come out as the line had them, so a long line is copied without line ends at its
    // cuts.
    data->setText(noteDocument::text(*document(), cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void NoteEditor::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText())
        return;
    QTextCursor cursor = textCursor();
    noteDocument::insertText(cursor, normalizedNoteText(source->text()));
    setTextCursor(cursor);
    ensureCursorVisible();
}

} // namespace tavrik::ui
