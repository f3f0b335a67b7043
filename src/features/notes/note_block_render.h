#pragma once

#include "data/notes/markdown_block.h"

#include <QRectF>
#include <QString>
#include <QTextDocument>

#include <memory>
#include <vector>

class QPainter;

namespace tavrik::ui {

class NoteImages;

inline constexpr int noteCheckboxSize = 18;

// One block of a note laid out for the reading view: its Markdown as GitHub renders it (tables,
// strikethrough, task lists; raw HTML shown as text), bare addresses as links, single line breaks kept,
// in the direction of its own text. Tick boxes are left to the screen to draw and to hit. A piece that
// goes on inside fenced code is shown as code; one that goes on inside text never opens a list, heading
// or code block with its first line. Lists and quotes nested past reason are shown as plain text. Images
// show only from web addresses, through the given NoteImages; any other becomes a link.
class RenderedNoteBlock {
public:
    struct Checkbox {
        QRectF rect;
        bool ticked = false;
    };

    RenderedNoteBlock(const QString& blockText, int width, const QFont& font,
                      notes::MarkdownBlock::Continues continues = notes::MarkdownBlock::Continues::no,
                      NoteImages* images = nullptr);

    qreal height() const;
    void paint(QPainter& painter, const QColor& text, const QColor& accent, const QColor& muted) const;
    // The k-th tick box drawn (in text order) at the point, or -1.
    int checkboxAt(const QPointF& point) const;
    // The target of the link at the point, or the empty text.
    QString linkAt(const QPointF& point) const;
    const std::vector<Checkbox>& checkboxes() const { return m_checkboxes; }
    // What a reader sees, as plain text: for accessibility and for checks of the rendering.
    QString shownText() const;
    // The document drawn, for checks of what it holds.
    const QTextDocument& document() const { return *m_document; }
    Qt::LayoutDirection direction() const { return m_direction; }

private:
    std::unique_ptr<QTextDocument> m_document;
    std::vector<Checkbox> m_checkboxes;
    Qt::LayoutDirection m_direction;
};

// The block's Markdown as it is rendered: bare addresses linked and, outside fenced code and tables,
// each single newline made a hard line break.
QString renderableMarkdown(const QString& blockText);

} // namespace tavrik::ui
