/*
 * Shows a note's Markdown as a list of block rows and turns clicks into requests to edit, tick a
 * box or open a link. The model compares new text with the rows it has and changes those that
 * differ; the delegate lays out a row when it is first measured or painted and keeps the result
 * under the row's text. The view tests clicks against that same layout, at the same offset used
 * for painting. Kept layouts hold for one width, one font and one set of images, so a change in
 * these drops them and schedules a new layout.
 */
#include "features/notes/note_preview.h"

#include "core/theme/app_colors.h"
#include "data/notes/markdown_blocks.h"
#include "data/notes/markdown_patterns.h"
#include "features/notes/note_block_render.h"
#include "features/notes/note_images.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace tavrik::ui {

namespace {

constexpr int blockSpacing = 2;
// Where a blank line or a heading parts two blocks.
constexpr int paragraphGap = 10;
constexpr int hintGap = 12;
constexpr int previewMargin = 12;
constexpr int blockFontPixels = 14;
constexpr int hintFontPixels = 11;
// Laid-out blocks kept for painting; heights are kept for every block.
constexpr int keptLayouts = 400;
// The longest stretch laid out as one: a note of one long paragraph or an unclosed code fence is shown
// in pieces, so that opening it or changing it lays out only what is on screen.
constexpr qsizetype pieceChars = 2000;
// About the number of characters measured at a time while a long note is measured in the background.
constexpr qsizetype charsPerBatch = 6000;
constexpr int maxBatchRows = 60;

NoteBlocksModel::RowKind kindOf(const QModelIndex& index)
{
    return NoteBlocksModel::RowKind(index.data(NoteBlocksModel::KindRole).toInt());
}

int spaceAbove(const QModelIndex& index)
{
    return index.data(NoteBlocksModel::ApartRole).toBool() ? paragraphGap : 0;
}

bool isHeading(const QString& blockText)
{
    return notes::patterns::headingRe().match(blockText).hasMatch();
}

// Blocks follow each other line by line; a blank line between two, or a heading on either side, parts
// them by a paragraph's space, as it does where the Markdown is rendered whole.
QList<bool> apartFlags(const QString& text, const QList<notes::MarkdownBlock>& blocks)
{
    // Holds one flag for each block, in the same order, since the model reads both lists by the
    // same row.
    QList<bool> apart;
    apart.reserve(blocks.size());
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const notes::MarkdownBlock& block = blocks[i];
        // The first block has nothing above it, and a piece that goes on from the one before must
        // join it without a gap, or one long paragraph would look like several.
        if (i == 0 || block.continues != notes::MarkdownBlock::Continues::no) {
            apart << false;
            continue;
        }
        const notes::MarkdownBlock& before = blocks[i - 1];
        // The blocks must be in text order without overlap, or the slice would get a negative
        // length. A stretch of "\n\n" counts two line breaks and parts the blocks; a single "\n"
        // parts them only beside a heading.
        const QStringView between = QStringView(text).sliced(before.end, block.start - before.end);
        apart << (between.count(u'\n') >= 2 || isHeading(before.text) || isHeading(block.text));
    }
    return apart;
}

QFont hintFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(hintFontPixels);
    return font;
}

} // namespace

void NoteBlocksModel::setText(const QString& text, const QString& emptyText, const QString& hint)
{
    QList<notes::MarkdownBlock> blocks = notes::splitMarkdownBlocks(text, pieceChars);
    QList<bool> apart = apartFlags(text, blocks);
    const bool wasEmpty = m_blocks.isEmpty();
    // The placeholder row takes the place of blocks rather than being one, so going to or from an
    // empty note cannot be told as rows added or removed among blocks. New wording for the
    // placeholder or the hint also takes the reset.
    if (wasEmpty || blocks.isEmpty() || emptyText != m_emptyText || hint != m_hint) {
        beginResetModel();
        m_blocks = std::move(blocks);
        m_apart = std::move(apart);
        m_emptyText = emptyText;
        m_hint = hint;
        endResetModel();
        return;
    }
    const qsizetype oldCount = m_blocks.size();
    const qsizetype newCount = blocks.size();
    qsizetype prefix = 0;
    // Finds the unchanged rows at the top. With blocks A, B, C becoming A, X, C, prefix is 1 and
    // suffix below is 1, so only row 1 is taken out and put in again.
    while (prefix < oldCount && prefix < newCount && m_blocks[prefix] == blocks[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // Offsets are left out of this comparison because an edit higher up moves the blocks after it
    // without changing how they look. The limits keep the suffix from counting a block the prefix
    // already has: A, A becoming A gives prefix 1 and suffix 0, so one row goes.
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           m_blocks[oldCount - 1 - suffix].text == blocks[newCount - 1 - suffix].text &&
           m_blocks[oldCount - 1 - suffix].continues == blocks[newCount - 1 - suffix].continues)
        ++suffix;
    if (oldCount - suffix > prefix) {
        beginRemoveRows({}, int(prefix), int(oldCount - suffix - 1));
        m_blocks.remove(prefix, oldCount - suffix - prefix);
        endRemoveRows();
    }
    if (oldCount - suffix > prefix)
        m_apart.remove(prefix, oldCount - suffix - prefix);
    if (newCount - suffix > prefix) {
        beginInsertRows({}, int(prefix), int(newCount - suffix - 1));
        // Going upwards, each block lands at its final index and pushes the unchanged tail and the
        // hint row down.
        for (qsizetype i = prefix; i < newCount - suffix; ++i) {
            m_blocks.insert(i, blocks[i]);
            m_apart.insert(i, apart[i]);
        }
        endInsertRows();
    }
    // A blank line typed or taken away between two unchanged blocks parts or joins them.
    for (qsizetype i = 0; i < newCount; ++i) {
        // Both lists have newCount entries by now. The signal names only ApartRole, which the view
        // answers with a new layout, because the gap is part of the row's height.
        if (m_apart[i] != apart[i]) {
            m_apart[i] = apart[i];
            emit dataChanged(index(int(i)), index(int(i)), {ApartRole});
        }
    }
    // The unchanged blocks after an edit keep their rows but move in the text.
    const qsizetype moved = newCount - suffix;
    bool shifted = false;
    for (qsizetype i = moved; i < newCount; ++i) {
        shifted = shifted || m_blocks[i].start != blocks[i].start;
        // The block is replaced even when its start is the same, so that the stored offsets are
        // those of the new text. Clicks and tick boxes rely on them.
        m_blocks[i] = blocks[i];
    }
    // StartRole alone is named, so the view does not lay the rows out again: their look and height
    // are as before.
    if (shifted && suffix > 0)
        emit dataChanged(index(int(moved)), index(int(newCount - 1)), {StartRole});
}

int NoteBlocksModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // The hint row is always last, and an empty note still gets its placeholder: three blocks give
    // 4 rows, none give 2.
    return int(std::max<qsizetype>(m_blocks.size(), 1)) + 1;
}

QVariant NoteBlocksModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const bool hintRow = row == rowCount() - 1;
    const RowKind kind = hintRow ? RowKind::hint : m_blocks.isEmpty() ? RowKind::empty : RowKind::block;
    switch (role) {
    case KindRole:
        return int(kind);
    case StartRole:
        // The start is what a click passes on as the place to edit: -1 on the hint row asks for
        // the end of the note, and the placeholder gives 0.
        return QVariant::fromValue<qsizetype>(kind == RowKind::block ? m_blocks[row].start
                                              : hintRow              ? -1
                                                                     : 0);
    case ContinuesRole:
        return int(kind == RowKind::block ? m_blocks[row].continues : notes::MarkdownBlock::Continues::no);
    case ApartRole:
        return kind == RowKind::block && m_apart[row];
    case Qt::DisplayRole:
        if (kind == RowKind::hint)
            return m_hint;
        // The underscores are Markdown emphasis, so the placeholder goes through the same layout
        // and painting as a real block.
        if (kind == RowKind::empty)
            return QStringLiteral("_%1_").arg(m_emptyText);
        return m_blocks[row].text;
    default:
        return {};
    }
}

int NoteBlocksModel::batchRows() const
{
    // Ten pieces of 2000 characters average 2000, which gives 6000 / 2000 = 3 rows a batch; blocks
    // of 50 characters would give 120 and are held at 60. Returning early for zero characters also
    // avoids dividing by an empty list's size.
    qsizetype chars = 0;
    for (const notes::MarkdownBlock& block : m_blocks)
        chars += block.text.size();
    if (chars == 0)
        return maxBatchRows;
    const qsizetype average = std::max<qsizetype>(chars / m_blocks.size(), 1);
    return int(std::clamp<qsizetype>(charsPerBatch / average, 1, maxBatchRows));
}

// The cache counts each layout as one, so its limit is a number of blocks, whatever their length.
NoteBlockDelegate::NoteBlockDelegate(NotePreview* view, NoteImages* images)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_images(images)
    , m_rendered(keptLayouts)
{
}

int NoteBlockDelegate::contentWidth() const
{
    // The floor keeps the layout width positive while the view is still narrower than its own
    // margins and scroll bar.
    return std::max(m_view->blockWidth(), 40);
}

// Layouts and heights must go together: neither key holds the width or the font, so a height left
// behind would be used for a block laid out differently.
void NoteBlockDelegate::forgetLayouts()
{
    m_rendered.clear();
    m_heights.clear();
}

// The same text is drawn alike wherever it stands, unless one piece of it goes on inside code.
QString NoteBlockDelegate::keyOf(const QModelIndex& index)
{
    // The gap above is not part of the key, since equal blocks may stand apart in one place and
    // not in another. Measuring, painting and hit testing therefore each add spaceAbove for the
    // row.
    return QChar(u'0' + index.data(NoteBlocksModel::ContinuesRole).toInt()) +
           index.data(Qt::DisplayRole).toString();
}

// The cache owns the returned block. The reference holds only until a later insertion pushes the
// block out or forgetLayouts clears the cache, so use it at once and do not store it.
const RenderedNoteBlock& NoteBlockDelegate::rendered(const QModelIndex& index) const
{
    const QString key = keyOf(index);
    if (RenderedNoteBlock* kept = m_rendered.object(key))
        return *kept;
    QFont font = m_view->font();
    font.setPixelSize(blockFontPixels);
    const auto continues =
        notes::MarkdownBlock::Continues(index.data(NoteBlocksModel::ContinuesRole).toInt());
    auto* made = new RenderedNoteBlock(index.data(Qt::DisplayRole).toString(), contentWidth(), font,
                                       continues, m_images);
    // The height is rounded up so the last line is not cut, and it stays known after the layout
    // itself has been pushed out.
    m_heights.insert(key, int(std::ceil(made->height())));
    const RenderedNoteBlock& result = *made;
    m_rendered.insert(key, made);
    return result;
}

QSize NoteBlockDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (kindOf(index) == NoteBlocksModel::RowKind::hint)
        return {contentWidth(), hintGap + QFontMetrics(hintFont(m_view->font())).height()};
    // Asking for the kept height first lets a long note be measured again without remaking layouts
    // that have left the cache.
    auto height = m_heights.constFind(keyOf(index));
    const int blockHeight =
        height != m_heights.constEnd() ? *height : int(std::ceil(rendered(index).height()));
    // A block 20 pixels high takes 20 + 2 * 2 = 24, or 34 when it stands apart. The space must
    // agree with the offset used in paint and blockOrigin.
    return {contentWidth(), blockHeight + 2 * blockSpacing + spaceAbove(index)};
}

void NoteBlockDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const AppPalette& palette = AppColors::current();
    painter->save();
    if (kindOf(index) == NoteBlocksModel::RowKind::hint) {
        painter->setFont(hintFont(m_view->font()));
        painter->setPen(palette.neutral500);
        const QRect area = option.rect.adjusted(0, hintGap, 0, 0);
        painter->drawText(area, int(Qt::AlignTop | Qt::AlignLeading) | Qt::TextWordWrap,
                          index.data(Qt::DisplayRole).toString());
    } else {
        // The block draws from its own origin, so the painter moves to where blockOrigin puts it.
        // If the two differ, clicks miss the boxes and links that are seen.
        painter->translate(option.rect.topLeft() + QPoint(0, blockSpacing + spaceAbove(index)));
        rendered(index).paint(*painter, palette.text, palette.accent, palette.neutral500);
    }
    painter->restore();
}

NotePreview::NotePreview(QWidget* parent)
    : QListView(parent)
    , m_model(new NoteBlocksModel(this))
    , m_images(new NoteImages(this))
    , m_delegate(new NoteBlockDelegate(this, m_images))
{
    setObjectName(QStringLiteral("notePreview"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // Long notes are measured a batch at a time after the first screenful is painted.
    setLayoutMode(QListView::Batched);
    setBatchSize(maxBatchRows);
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(previewMargin, previewMargin, previewMargin, previewMargin);
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // over a link.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // Other roles leave row heights as they are, so a mere shift of offsets after
                // typing costs no new layout.
                if (roles.contains(NoteBlocksModel::ApartRole))
                    scheduleDelayedItemsLayout();
            });
    // Blocks laid out with a stand-in for an image are laid out again once it is there.
    connect(m_images, &NoteImages::arrived, this, [this] {
        m_delegate->forgetLayouts();
        scheduleDelayedItemsLayout();
        viewport()->update();
    });
}

void NotePreview::setText(const QString& text, const QString& emptyText, const QString& hint)
{
    m_model->setText(text, emptyText, hint);
    // A batch measured in the background stays short whether the note has many small blocks or a few
    // long pieces.
    setBatchSize(m_model->batchRows());
}

qsizetype NotePreview::checklistFrom(const QModelIndex& index) const
{
    // A tick box's index counts within its row, so the receiver also needs the place in the text
    // to count from. For a continued piece starting at 4000 with its first line break at 30, that
    // is 4031, past the rest of a line begun in the piece before.
    const qsizetype start = index.data(NoteBlocksModel::StartRole).value<qsizetype>();
    if (index.data(NoteBlocksModel::ContinuesRole).toInt() == int(notes::MarkdownBlock::Continues::no))
        return start;
    // A piece that goes on from the one before never shows a tick box on its first line.
    const qsizetype newline = index.data(Qt::DisplayRole).toString().indexOf(u'\n');
    return newline < 0 ? start : start + newline + 1;
}

QPoint NotePreview::blockOrigin(const QModelIndex& index) const
{
    return visualRect(index).topLeft() + QPoint(0, blockSpacing + spaceAbove(index));
}

QPointF NotePreview::pointInBlock(const QModelIndex& index, const QPoint& viewportPoint) const
{
    return QPointF(viewportPoint - blockOrigin(index));
}

void NotePreview::mousePressEvent(QMouseEvent* event)
{
    // Kept as a persistent index, so it follows its row if rows are added or removed before the
    // release. A button other than the left one clears it.
    m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    event->accept();
}

void NotePreview::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    bool pointing = false;
    // The hint row is drawn straight from its text and has no laid-out block to ask.
    if (index.isValid() && kindOf(index) != NoteBlocksModel::RowKind::hint) {
        const RenderedNoteBlock& block = m_delegate->rendered(index);
        const QPointF at = pointInBlock(index, event->position().toPoint());
        pointing = block.checkboxAt(at) >= 0 || !block.linkAt(at).isEmpty();
    }
    viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::IBeamCursor);
    event->accept();
}

void NotePreview::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool sameRow = index == QModelIndex(m_pressed);
    m_pressed = QModelIndex();
    // A release on the hint or below the last row edits at the end wherever the press began. On
    // other rows, press and release must be on the same row, so a drag across blocks does nothing.
    if (!index.isValid() || kindOf(index) == NoteBlocksModel::RowKind::hint) {
        emit editRequested(-1);
        return;
    }
    if (!sameRow)
        return;
    const qsizetype start = index.data(NoteBlocksModel::StartRole).value<qsizetype>();
    if (kindOf(index) == NoteBlocksModel::RowKind::block) {
        const RenderedNoteBlock& block = m_delegate->rendered(index);
        const QPointF at = pointInBlock(index, event->position().toPoint());
        // Boxes are tried before links, and either one ends the handling. The block is not touched
        // after a signal, whose receiver may change the text and the cache behind the reference.
        if (const int box = block.checkboxAt(at); box >= 0) {
            emit checkboxToggled(box, checklistFrom(index));
            return;
        }
        if (const QString link = block.linkAt(at); !link.isEmpty()) {
            emit linkActivated(link);
            return;
        }
    }
    emit editRequested(start);
}

int NotePreview::blockWidth() const
{
    const QScrollBar* bar = verticalScrollBar();
    // A transient bar is drawn over the viewport and never takes its room.
    const int barRoom =
        style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar) ? 0 : bar->sizeHint().width();
    const QMargins margins = viewportMargins();
    // With 400 pixels inside the frame, margins of 12 on each side and a bar of 14, blocks are
    // laid out 362 wide.
    return contentsRect().width() - margins.left() - margins.right() - barRoom;
}

void NotePreview::resizeEvent(QResizeEvent* event)
{
    // A change of height alone keeps the layouts. The remembered width starts at -1, so the first
    // real width counts as a change.
    if (blockWidth() != m_laidOutWidth) {
        m_laidOutWidth = blockWidth();
        m_delegate->forgetLayouts();
        scheduleDelayedItemsLayout();
    }
    QListView::resizeEvent(event);
}

void NotePreview::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        m_delegate->forgetLayouts();
        scheduleDelayedItemsLayout();
    }
    QListView::changeEvent(event);
}

} // namespace tavrik::ui
