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
// in the direction of the text it shows. Tick boxes, bullets, numbers (from the number the item is
// written with) and quote bars are drawn by the block itself; tick boxes are left to the screen to hit. A
// piece that goes on inside fenced code is shown as code; one that goes on inside text never opens a list,
// heading or code block with its first line. Lists and quotes nested past reason are shown as plain text.
// Images show only from web addresses, through the given NoteImages; any other becomes a link.
class RenderedNoteBlock {
public:
    struct Checkbox {
        QRectF rect;
        bool ticked = false;
    };
    // A list item's bullet or number, drawn by the block at a fixed distance from the item's text.
    struct Marker {
        QRectF rect;
        // Empty for a bullet.
        QString number;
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
    const std::vector<Marker>& markers() const { return m_markers; }
    // Where a quote's bar is drawn, one per level of each quoted paragraph.
    const std::vector<QRectF>& quoteBars() const { return m_quoteBars; }
    // What a reader sees, as plain text: for accessibility and for checks of the rendering.
    QString shownText() const;
    // The document drawn, for checks of what it holds.
    const QTextDocument& document() const { return *m_document; }
    Qt::LayoutDirection direction() const { return m_direction; }

private:
    void shapeQuotesAndTables();
    void placeMarkers(const QString& blockText);

    std::unique_ptr<QTextDocument> m_document;
    std::vector<Checkbox> m_checkboxes;
    std::vector<Marker> m_markers;
    std::vector<QRectF> m_quoteBars;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
};

// The block's Markdown as it is rendered: bare addresses linked and, outside fenced code and tables,
// each single newline made a hard line break.
QString renderableMarkdown(const QString& blockText);

} // namespace tavrik::ui
