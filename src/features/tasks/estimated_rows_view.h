#pragma once

#include "features/tasks/row_offsets.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace tavrik::ui {

// A column of rows of their own heights. A row's height is estimated until the row is measured: the rows
// in sight are measured before they are painted, the others a slice at a time, one slice a turn of the
// event loop, the rows near the place scrolled to first. So the scroll bar spans the whole list as soon as
// its rows are known, and a measurement that corrects a height above the top row in sight leaves that row
// where it stands.
class EstimatedRowsView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit EstimatedRowsView(QWidget* parent = nullptr);

    // Asked after each row measured in one turn with the number measured so far in that turn: whether
    // the turn may measure another. By default a turn measures for up to 5 ms.
    void setSliceGoesOn(std::function<bool(int measured)> goesOn) { m_sliceGoesOn = std::move(goesOn); }
    int unmeasuredRowCount() const { return m_unmeasured; }
    bool rowMeasured(int row) const
    {
        return row >= 0 && row < m_rows.count() && m_measured[std::size_t(row)];
    }
    // The height of every row, measured or estimated.
    int contentHeight() const { return m_rows.total(); }
    // For a view sized to its rows inside a page that scrolls: in sight is only what the page shows of
    // it, not its whole viewport.
    void setSightClipped(bool clipped) { m_sightClipped = clipped; }
    // Every row is measured again, its height so far standing as its estimate until then.
    void remeasureAll();
    // Every row is estimated anew and measured again, as the heights so far no longer hold (another
    // width); the top row in sight stays where it stands.
    void reestimateAll();

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;

signals:
    void contentHeightChanged(int height);

protected:
    // A row's height before it is measured: it must be quick, as every row of a long list has one.
    virtual int estimatedRowHeight(int row) const;

    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void rowsInserted(const QModelIndex& parent, int first, int last) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;

private:
    // The top row in sight and how far into it the view is scrolled.
    struct Anchor {
        int row = -1;
        int into = 0;
    };
    Anchor anchor() const;
    // The part of the viewport in sight.
    QRect sight() const;
    // Puts the anchor's row back where it stood, after heights above it changed.
    void restore(const Anchor& anchor);
    void setOffsetInPlace(int offset);
    void resetRows();
    void rowsGone(int first, int last);
    void rowsMovedTo(int first, int last, int destination);
    void markUnmeasured(int first, int last);
    // Measures the row, whose height may then change; false when it was measured already.
    bool measure(int row);
    // Measures the rows in sight; true when a height changed.
    bool measureInSight();
    void measureSlice();
    void scheduleSlice();
    QModelIndex indexOfRow(int row) const;

    RowOffsets m_rows;
    std::vector<char> m_measured;
    int m_unmeasured = 0;
    // Where the slices go on measuring once the rows near sight are measured.
    int m_cursor = 0;
    QTimer m_sliceTimer;
    QElapsedTimer m_sliceClock;
    std::function<bool(int)> m_sliceGoesOn;
    // The offset changes without moving what is shown.
    bool m_inPlace = false;
    // The rows stand at one height each until the view is first shown at its width.
    bool m_estimatesStale = false;
    bool m_sightClipped = false;
    int m_shownContentHeight = 0;
};

} // namespace tavrik::ui
