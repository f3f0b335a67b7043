#pragma once

#include "data/notes/markdown_block.h"
#include "features/notes/note_block_render.h"

#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>

#include <memory>

namespace tavrik::ui {

class NoteImages;
class NotePreview;

// The blocks of the note's text, long ones in pieces of bounded length, then the hint line. Without
// blocks, one row reads "Empty note".
class NoteBlocksModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // ApartRole: the block stands a paragraph's space below the one before it.
    enum Role { StartRole = Qt::UserRole + 1, KindRole, ContinuesRole, ApartRole };
    enum class RowKind { block, empty, hint };

    using QAbstractListModel::QAbstractListModel;

    // Cuts the text into blocks and changes only the rows that differ, so scroll and layout survive.
    void setText(const QString& text, const QString& emptyText, const QString& hint);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const QList<notes::MarkdownBlock>& blocks() const { return m_blocks; }
    // How many rows make a batch of about the same number of characters, for measuring in the background.
    int batchRows() const;

private:
    QList<notes::MarkdownBlock> m_blocks;
    QList<bool> m_apart;
    QString m_emptyText;
    QString m_hint;
};

// Lays out each block the first time it is measured or painted and keeps the result, so that a long
// note costs only what is on screen before its first paint.
class NoteBlockDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    NoteBlockDelegate(NotePreview* view, NoteImages* images);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The laid-out block of a row, made now when it is not kept.
    const RenderedNoteBlock& rendered(const QModelIndex& index) const;
    void forgetLayouts();
    int contentWidth() const;

private:
    static QString keyOf(const QModelIndex& index);

    NotePreview* m_view;
    NoteImages* m_images;
    mutable QCache<QString, RenderedNoteBlock> m_rendered;
    mutable QHash<QString, int> m_heights;
};

// The reading view: the blocks of the note in a scrolling column. A tap on a block edits at its start,
// on a tick box flips it, on a link opens it, anywhere else edits at the end.
class NotePreview final : public QListView {
    Q_OBJECT
public:
    explicit NotePreview(QWidget* parent = nullptr);

    void setText(const QString& text, const QString& emptyText, const QString& hint);
    NoteBlocksModel* blocksModel() const { return m_model; }
    NoteBlockDelegate* blockDelegate() const { return m_delegate; }
    NoteImages* images() const { return m_images; }
    // Where a row's laid-out block is drawn, in viewport coordinates.
    QPoint blockOrigin(const QModelIndex& index) const;
    // The width blocks are laid out at: the viewport's as it is with the scroll bar shown, whether it shows
    // or not. Laid out wider whenever the bar hides, a note could need the bar again and the width would
    // flip at every layout.
    int blockWidth() const;

signals:
    void editRequested(qsizetype position);
    void checkboxToggled(int index, qsizetype from);
    void linkActivated(const QString& target);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPointF pointInBlock(const QModelIndex& index, const QPoint& viewportPoint) const;
    // Where the tick boxes of a row are counted from in the text.
    qsizetype checklistFrom(const QModelIndex& index) const;

    NoteBlocksModel* m_model;
    NoteImages* m_images;
    NoteBlockDelegate* m_delegate;
    QPersistentModelIndex m_pressed;
    int m_laidOutWidth = -1;
};

} // namespace tavrik::ui
