#include "features/notes/note_editor.h"

#include "core/direction/text_direction.h"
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
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    setDocument(document);
    document->setDefaultFont(font());
    // Reads only the opening lines, up to the first letter, so typing costs nothing here however long
    // the note is.
    connect(document, &QTextDocument::contentsChanged, this, &NoteEditor::followDirection);
    followDirection();
}

void NoteEditor::followDirection()
{
    Qt::LayoutDirection direction = Qt::LeftToRight;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (directionOf(text) == Qt::RightToLeft) {
            direction = Qt::RightToLeft;
            break;
        }
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
            break;
    }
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
    QPlainTextEdit::keyPressEvent(event);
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

void NoteEditor::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText())
        return;
    textCursor().insertText(normalizedNoteText(source->text()));
    ensureCursorVisible();
}

} // namespace tavrik::ui
