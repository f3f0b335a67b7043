#include "features/notes/note_block_render.h"

#include "core/direction/text_direction.h"
#include "data/notes/markdown_links.h"
#include "data/notes/markdown_patterns.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextList>

namespace tavrik::ui {

namespace {

constexpr qreal checkboxGap = 4;

bool isTableLine(QStringView line)
{
    return notes::patterns::trimmedWhitespace(line).startsWith(u'|');
}

} // namespace

QString renderableMarkdown(const QString& blockText)
{
    const QString linked = notes::autoLinkMarkdown(blockText);
    if (notes::patterns::fenceRe().match(QStringView(linked).left(linked.indexOf(u'\n'))).hasMatch())
        return linked;
    const QStringList lines = linked.split(u'\n');
    QString result;
    result.reserve(linked.size() + lines.size() * 2);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        result += lines[i];
        if (i + 1 == lines.size())
            break;
        // Two trailing spaces make Markdown keep the line break the user typed; table rows keep theirs.
        if (!isTableLine(lines[i]) && !isTableLine(lines[i + 1]))
            result += QStringLiteral("  ");
        result += u'\n';
    }
    return result;
}

RenderedNoteBlock::RenderedNoteBlock(const QString& blockText, int width, const QFont& font)
    : m_document(std::make_unique<QTextDocument>())
    , m_direction(directionOf(blockText))
{
    m_document->setDefaultFont(font);
    m_document->setDocumentMargin(0);
    QTextOption option = m_document->defaultTextOption();
    option.setTextDirection(m_direction);
    m_document->setDefaultTextOption(option);
    m_document->setMarkdown(renderableMarkdown(blockText),
                            QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                            QTextDocument::MarkdownNoHTML));

    // Task-list items lose the toolkit's own tick box; the screen draws its own where the bullet was.
    std::vector<std::pair<QTextBlock, bool>> marked;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        format.setLayoutDirection(m_direction);
        const QTextBlockFormat::MarkerType marker = format.marker();
        if (marker != QTextBlockFormat::MarkerType::NoMarker)
            marked.emplace_back(block, marker == QTextBlockFormat::MarkerType::Checked);
        format.clearProperty(QTextFormat::BlockMarker);
        QTextCursor(block).setBlockFormat(format);
    }
    for (const auto& [block, ticked] : marked) {
        if (QTextList* list = block.textList()) {
            QTextListFormat format = list->format();
            format.setStyle(QTextListFormat::ListStyleUndefined);
            list->setFormat(format);
        }
    }
    m_document->setTextWidth(width);
    QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    for (const auto& [block, ticked] : marked) {
        const QRectF bounds = layout->blockBoundingRect(block);
        const QTextLayout* lines = block.layout();
        if (!lines || lines->lineCount() == 0)
            continue;
        const QTextLine first = lines->lineAt(0);
        const qreal top = bounds.top() + first.y() + (first.height() - noteCheckboxSize) / 2;
        const qreal left = m_direction == Qt::RightToLeft
                               ? bounds.left() + first.x() + first.width() + checkboxGap
                               : bounds.left() + first.x() - checkboxGap - noteCheckboxSize;
        m_checkboxes.push_back({QRectF(left, top, noteCheckboxSize, noteCheckboxSize), ticked});
    }
}

qreal RenderedNoteBlock::height() const
{
    return m_document->size().height();
}

void RenderedNoteBlock::paint(QPainter& painter, const QColor& text, const QColor& accent,
                              const QColor& muted) const
{
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, text);
    m_document->documentLayout()->draw(&painter, context);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Checkbox& box : m_checkboxes) {
        const QRectF frame = box.rect.adjusted(2.5, 2.5, -2.5, -2.5);
        if (box.ticked) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawRoundedRect(frame, 2.5, 2.5);
            QPainterPath tick;
            tick.moveTo(frame.left() + frame.width() * 0.22, frame.top() + frame.height() * 0.52);
            tick.lineTo(frame.left() + frame.width() * 0.42, frame.top() + frame.height() * 0.72);
            tick.lineTo(frame.left() + frame.width() * 0.78, frame.top() + frame.height() * 0.30);
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(tick);
        } else {
            painter.setPen(QPen(muted, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(frame, 2.5, 2.5);
        }
    }
    painter.restore();
}

int RenderedNoteBlock::checkboxAt(const QPointF& point) const
{
    for (std::size_t k = 0; k < m_checkboxes.size(); ++k) {
        if (m_checkboxes[k].rect.adjusted(-3, -3, 3, 3).contains(point))
            return int(k);
    }
    return -1;
}

QString RenderedNoteBlock::linkAt(const QPointF& point) const
{
    return m_document->documentLayout()->anchorAt(point);
}

} // namespace tavrik::ui
