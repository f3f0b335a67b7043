#include "features/notes/note_block_render.h"

#include "core/direction/text_direction.h"
#include "data/notes/markdown_links.h"
#include "data/notes/markdown_patterns.h"
#include "features/notes/note_images.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace tavrik::ui {

namespace {

constexpr qreal checkboxGap = 4;
// Between a bullet or a number and the item's text.
constexpr qreal markerGap = 8;
// Each level of a quote: its bar and the space after it.
constexpr qreal quoteIndent = 16;
constexpr qreal quoteBarWidth = 3;
// Deeper lists and quotes are shown as their plain text: the toolkit's layout of each nesting level costs
// more than any real note needs.
constexpr int maxNesting = 32;
// Keeps a piece that goes on from the one before from opening a list, heading, quote, table or code
// block with its first line: an invisible character that is no white space.
constexpr char16_t wordJoiner = u'\u2060';

// A note is synced content: its images come from the web through NoteImages or not at all, and no file or
// resource it names is ever read.
class NoteTextDocument final : public QTextDocument {
public:
    explicit NoteTextDocument(NoteImages* images)
        : m_images(images)
    {
    }

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != ImageResource)
            return QByteArray();
        const std::optional<QImage> image = m_images ? m_images->image(name) : std::nullopt;
        if (!image)
            return standIn();
        const int width = int(textWidth());
        if (width <= 0 || image->width() <= width)
            return *image;
        auto fitted = m_fitted.constFind(name);
        if (fitted == m_fitted.constEnd())
            fitted = m_fitted.insert(name, image->scaledToWidth(width, Qt::SmoothTransformation));
        return *fitted;
    }

private:
    // What an image shows while it is on its way or when it cannot be had; never empty, or the
    // toolkit would read the file behind the name itself.
    static QImage standIn()
    {
        static const QImage image = [] {
            QImage made(24, 24, QImage::Format_ARGB32_Premultiplied);
            made.fill(QColor(128, 128, 128, 60));
            return made;
        }();
        return image;
    }

    NoteImages* m_images;
    QHash<QUrl, QImage> m_fitted;
};

// Images from anywhere but the web become links to where they point, with their description as text; so
// does a web image that will not be shown, followed by why.
void linkImages(QTextDocument& document, const NoteImages* images)
{
    struct Found {
        int position;
        int length;
        QTextImageFormat format;
        QString refusal;
    };
    std::vector<Found> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            const QUrl address(format.toImageFormat().name());
            const QString refusal = images ? images->refusal(address) : QString();
            if (!NoteImages::isWebAddress(address) || !refusal.isEmpty())
                found.push_back({fragment.position(), fragment.length(), format.toImageFormat(), refusal});
        }
    }
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(it->format.name());
        link.setFontUnderline(true);
        link.setForeground(QGuiApplication::palette().link());
        const QString alt = it->format.stringProperty(QTextFormat::ImageAltText);
        QString shown;
        for (int k = 0; k < it->length; ++k)
            shown += alt.isEmpty() ? it->format.name() : alt;
        cursor.insertText(shown, link);
        if (!it->refusal.isEmpty()) {
            QTextCharFormat reason;
            reason.setForeground(QGuiApplication::palette().placeholderText());
            cursor.insertText(QStringLiteral(" (") + it->refusal + u')', reason);
        }
    }
}

// True when a line's lists and quotes nest deeper than maxNesting, two columns of indent counting as a
// level.
bool nestsTooDeep(QStringView text)
{
    for (const QStringView line : text.tokenize(u'\n')) {
        int markers = 0;
        int columns = 0;
        qsizetype i = 0;
        while (i < line.size()) {
            const QChar c = line[i];
            const auto spaceAt = [&line](qsizetype k) {
                return k < line.size() && (line[k] == u' ' || line[k] == u'\t');
            };
            if (c == u' ') {
                ++columns;
                ++i;
            } else if (c == u'\t') {
                columns += 4;
                ++i;
            } else if (c == u'>' || ((c == u'-' || c == u'*' || c == u'+') && spaceAt(i + 1))) {
                ++markers;
                ++i;
            } else if (c.isDigit()) {
                qsizetype end = i;
                while (end < line.size() && line[end].isDigit())
                    ++end;
                if (end == line.size() || (line[end] != u'.' && line[end] != u')') || !spaceAt(end + 1))
                    break;
                ++markers;
                i = end + 1;
            } else {
                break;
            }
            if (markers + columns / 2 > maxNesting)
                return true;
        }
    }
    return false;
}

bool isTableLine(QStringView line)
{
    return notes::patterns::trimmedWhitespace(line).startsWith(u'|');
}

// The number an ordered list item is written with ("3." or "3)"), or none: the toolkit counts every
// list from 1, and a note's items are drawn one block each.
std::optional<int> writtenNumber(const QString& blockText)
{
    static const QRegularExpression item(QStringLiteral("^[ \\t]{0,3}(\\d{1,9})[.)](?:[ \\t]|$)"));
    const QRegularExpressionMatch match = item.match(blockText);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

QString numberText(const QTextList& list, const QTextBlock& block, int start)
{
    const int index = list.itemNumber(block);
    const QString counted = list.itemText(block);
    const QString countedNumber = QString::number(index + 1);
    const qsizetype at = counted.indexOf(countedNumber);
    if (at < 0)
        return counted;
    return counted.left(at) + QString::number(start + index) + counted.mid(at + countedNumber.size());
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

RenderedNoteBlock::RenderedNoteBlock(const QString& blockText, int width, const QFont& font,
                                     notes::MarkdownBlock::Continues continues, NoteImages* images)
    : m_document(std::make_unique<NoteTextDocument>(images))
{
    const bool code = continues == notes::MarkdownBlock::Continues::code;
    QFont shownFont = font;
    if (code) {
        shownFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        shownFont.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() : 14);
    }
    m_document->setDefaultFont(shownFont);
    m_document->setDocumentMargin(0);
    // Known before any image is asked for, so that wide ones are fitted to it.
    m_document->setTextWidth(width);
    if (code || nestsTooDeep(blockText)) {
        m_document->setPlainText(blockText);
    } else {
        QString markdown = renderableMarkdown(blockText);
        if (continues == notes::MarkdownBlock::Continues::text)
            markdown.prepend(QChar(wordJoiner));
        m_document->setMarkdown(markdown,
                                QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                                QTextDocument::MarkdownNoHTML));
        linkImages(*m_document, images);
    }
    // Taken from what is shown: the "x" of a ticked box or a link's address is no letter of the text.
    m_direction = directionOf(shownText());
    QTextOption option = m_document->defaultTextOption();
    option.setTextDirection(m_direction);
    m_document->setDefaultTextOption(option);
    shapeQuotesAndTables();
    placeMarkers(code ? QString() : blockText);
}

void RenderedNoteBlock::shapeQuotesAndTables()
{
    const bool rightToLeft = m_direction == Qt::RightToLeft;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        format.setLayoutDirection(m_direction);
        // A quote is set in by its bars rather than by the toolkit's wide indent on both sides.
        if (const int level = format.intProperty(QTextFormat::BlockQuoteLevel); level > 0) {
            format.setLeftMargin(rightToLeft ? 0 : quoteIndent * level);
            format.setRightMargin(rightToLeft ? quoteIndent * level : 0);
        }
        QTextCursor(block).setBlockFormat(format);
    }
    // One rule between cells, as GitHub draws a table, instead of a frame around every cell.
    for (QTextFrame* frame : m_document->rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setBorderCollapse(true);
            format.setCellSpacing(0);
            format.setCellPadding(6);
            format.setBorder(1);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderBrush(QColor(128, 128, 128, 110));
            // A right-to-left block's table stands at its right, where its text starts.
            format.setAlignment(rightToLeft ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft);
            table->setFormat(format);
        }
    }
    // One bar per level runs down the quoted paragraphs that follow each other.
    QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    std::vector<std::size_t> open;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().intProperty(QTextFormat::BlockQuoteLevel);
        const QRectF bounds = layout->blockBoundingRect(block);
        open.resize(std::min<std::size_t>(open.size(), std::size_t(std::max(level, 0))));
        for (std::size_t k = 0; k < open.size(); ++k)
            m_quoteBars[open[k]].setBottom(bounds.bottom());
        for (int k = int(open.size()); k < level; ++k) {
            const qreal offset = k * quoteIndent + 2;
            const qreal left = rightToLeft ? m_document->textWidth() - offset - quoteBarWidth : offset;
            open.push_back(m_quoteBars.size());
            m_quoteBars.emplace_back(left, bounds.top(), quoteBarWidth, bounds.height());
        }
    }
}

// The toolkit's own markers go: tick boxes, bullets and numbers are drawn by the block, numbers counted
// from the one the item is written with, all at a set distance from the item's text.
void RenderedNoteBlock::placeMarkers(const QString& blockText)
{
    struct Item {
        QTextBlock block;
        QTextBlockFormat::MarkerType tick;
        QString number;
    };
    std::vector<Item> items;
    const QTextList* opened = m_document->begin().textList();
    const std::optional<int> written = writtenNumber(blockText);
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QTextList* list = block.textList();
        if (!list)
            continue;
        const QTextBlockFormat::MarkerType tick = block.blockFormat().marker();
        QString number;
        if (tick == QTextBlockFormat::MarkerType::NoMarker &&
            list->format().style() == QTextListFormat::ListDecimal)
            number = numberText(*list, block, list == opened && written ? *written : 1);
        items.push_back({block, tick, number});
    }
    for (const Item& item : items) {
        QTextBlockFormat format = item.block.blockFormat();
        format.clearProperty(QTextFormat::BlockMarker);
        QTextCursor(item.block).setBlockFormat(format);
        if (QTextList* list = item.block.textList()) {
            QTextListFormat listFormat = list->format();
            listFormat.setStyle(QTextListFormat::ListStyleUndefined);
            list->setFormat(listFormat);
        }
    }
    QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    const bool rightToLeft = m_direction == Qt::RightToLeft;
    const QFontMetricsF metrics(m_document->defaultFont());
    for (const Item& item : items) {
        const QRectF bounds = layout->blockBoundingRect(item.block);
        const QTextLayout* lines = item.block.layout();
        if (!lines || lines->lineCount() == 0)
            continue;
        const QTextLine first = lines->lineAt(0);
        const qreal middle = bounds.top() + first.y() + first.height() / 2;
        // Where the item's text begins: its left edge, or its right edge right to left.
        const qreal textStart = bounds.left() + first.x() + (rightToLeft ? first.width() : 0);
        const auto beside = [&](qreal width, qreal height, qreal gap) {
            const qreal left = rightToLeft ? textStart + gap : textStart - gap - width;
            return QRectF(left, middle - height / 2, width, height);
        };
        if (item.tick != QTextBlockFormat::MarkerType::NoMarker) {
            m_checkboxes.push_back({beside(noteCheckboxSize, noteCheckboxSize, checkboxGap),
                                    item.tick == QTextBlockFormat::MarkerType::Checked});
        } else if (!item.number.isEmpty()) {
            m_markers.push_back(
                {beside(metrics.horizontalAdvance(item.number), first.height(), markerGap), item.number});
        } else {
            const qreal dot = std::max(4.0, std::round(metrics.height() / 3.5));
            m_markers.push_back({beside(dot, dot, markerGap), QString()});
        }
    }
}

QString RenderedNoteBlock::shownText() const
{
    return m_document->toPlainText().remove(QChar(wordJoiner));
}

qreal RenderedNoteBlock::height() const
{
    return m_document->size().height();
}

void RenderedNoteBlock::paint(QPainter& painter, const QColor& text, const QColor& accent,
                              const QColor& muted) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(muted);
    for (const QRectF& bar : m_quoteBars)
        painter.drawRoundedRect(bar, 1.5, 1.5);
    painter.restore();

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, text);
    m_document->documentLayout()->draw(&painter, context);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(m_document->defaultFont());
    QTextOption numberOption(Qt::AlignVCenter |
                             (m_direction == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight) |
                             Qt::AlignAbsolute);
    numberOption.setTextDirection(m_direction);
    numberOption.setWrapMode(QTextOption::NoWrap);
    for (const Marker& marker : m_markers) {
        if (marker.number.isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(text);
            painter.drawEllipse(marker.rect);
        } else {
            painter.setPen(text);
            painter.drawText(marker.rect, marker.number, numberOption);
        }
    }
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
