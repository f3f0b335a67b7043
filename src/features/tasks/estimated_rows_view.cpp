/*
 * Shows a column of rows of differing heights without asking the delegate for all of them up
 * front. Rows start with a cheap estimate; those in sight are measured at once and the rest in
 * short slices run from a timer. The heights in m_rows, the flags in m_measured and the count
 * m_unmeasured describe the same rows and have to change together, while m_cursor marks where the
 * background pass resumes. Where measuring may shift rows above the viewport, an anchor is taken
 * first and restored afterwards, so the content at the top stays in place.
 */
#include "features/tasks/estimated_rows_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace tavrik::ui {

namespace {

// A turn of the event loop keeps well inside one frame.
constexpr qint64 sliceBudgetNs = 5'000'000;
// More changed rows than are measured at once.
constexpr int manyChangedRows = 128;
// In pixels, as the view scrolls per pixel; updateGeometries makes it the scroll bar's single
// step.
constexpr int wheelStep = 20;

} // namespace

EstimatedRowsView::EstimatedRowsView(QWidget* parent)
    : QAbstractItemView(parent)
    , m_sliceGoesOn([this](int) { return m_sliceClock.nsecsElapsed() < sliceBudgetNs; })
{
    // A single shot with no delay runs one slice when the event loop comes round; measureSlice
    // starts it again while rows remain, so input and painting get their turn in between.
    m_sliceTimer.setSingleShot(true);
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &EstimatedRowsView::measureSlice);
    setVerticalScrollMode(ScrollPerPixel);
}

void EstimatedRowsView::setModel(QAbstractItemModel* model)
{
    // Otherwise the old model's signals would go on changing the records of rows that now belong
    // to another model. It comes before the base call, which makes its own connections to the new
    // model.
    if (this->model())
        disconnect(this->model(), nullptr, this, nullptr);
    QAbstractItemView::setModel(model);
    if (model) {
        // Insertions and data changes need no connection here: the base view connects those
        // virtual slots itself.
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex& parent, int first, int last) {
                    if (!parent.isValid())
                        rowsGone(first, last);
                });
        connect(model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                    rowsMovedTo(first, last, destination);
                });
        connect(model, &QAbstractItemModel::modelReset, this, &EstimatedRowsView::resetRows);
        connect(model, &QAbstractItemModel::layoutChanged, this, &EstimatedRowsView::resetRows);
    }
    // Runs for a null model too, which leaves zero rows and an empty scroll range.
    resetRows();
}

// One line of text plus 8 pixels: a line spacing of 17 gives 25. It is used until measure() has
// asked the delegate.
int EstimatedRowsView::estimatedRowHeight(int) const
{
    return fontMetrics().lineSpacing() + 8;
}

QModelIndex EstimatedRowsView::indexOfRow(int row) const
{
    return model() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

void EstimatedRowsView::resetRows()
{
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    // A hidden view estimates its rows once it is shown, at the width it then has.
    m_estimatesStale = !isVisible();
    // While hidden, each row gets a bare line spacing and estimatedRowHeight is not called; while
    // visible, the zeros are overwritten by the loop below.
    std::vector<int> heights(std::size_t(count), m_estimatesStale ? fontMetrics().lineSpacing() : 0);
    for (int row = 0; !m_estimatesStale && row < count; ++row)
        heights[std::size_t(row)] = estimatedRowHeight(row);
    m_rows.assign(std::move(heights));
    m_measured.assign(std::size_t(count), 0);
    m_unmeasured = count;
    m_cursor = 0;
    scheduleSlice();
    updateGeometries();
    viewport()->update();
}

void EstimatedRowsView::rowsInserted(const QModelIndex& parent, int first, int last)
{
    // The model already holds the new rows when this runs. With 10 rows recorded and rows 3 to 5
    // inserted it must report 13; any other count means the records no longer match it, and they
    // are rebuilt.
    if (!parent.isValid() && m_rows.count() + last - first + 1 == model()->rowCount(rootIndex())) {
        std::vector<int> heights(std::size_t(m_rows.count()));
        for (int row = 0; row < m_rows.count(); ++row)
            heights[std::size_t(row)] = m_rows.height(row);
        std::vector<int> added;
        added.reserve(std::size_t(last - first + 1));
        // Only the new rows are estimated; the others keep the heights and flags they had.
        for (int row = first; row <= last; ++row)
            added.push_back(m_estimatesStale ? fontMetrics().lineSpacing() : estimatedRowHeight(row));
        heights.insert(heights.begin() + first, added.begin(), added.end());
        m_rows.assign(std::move(heights));
        m_measured.insert(m_measured.begin() + first, std::size_t(last - first + 1), 0);
        m_unmeasured += last - first + 1;
        // Pulled back to the first new row, so the background pass reaches the new rows without
        // first going round the end of the list.
        m_cursor = std::min(m_cursor, first);
        measureInSight();
        scheduleSlice();
        updateGeometries();
        viewport()->update();
    } else if (!parent.isValid()) {
        resetRows();
    }
    QAbstractItemView::rowsInserted(parent, first, last);
}

void EstimatedRowsView::rowsGone(int first, int last)
{
    // The rows have already left the model, so the recorded count less the removed run has to
    // equal its count; otherwise everything is rebuilt.
    if (m_rows.count() - (last - first + 1) != model()->rowCount(rootIndex())) {
        resetRows();
        return;
    }
    std::vector<int> heights;
    heights.reserve(std::size_t(m_rows.count() - (last - first + 1)));
    for (int row = 0; row < m_rows.count(); ++row)
        if (row < first || row > last)
            heights.push_back(m_rows.height(row));
    // Counted before the flags are erased. Removing rows flagged 1, 0, 0 takes 2 off, since only
    // unmeasured rows are in the count.
    m_unmeasured -= int(std::count(m_measured.begin() + first, m_measured.begin() + last + 1, 0));
    m_measured.erase(m_measured.begin() + first, m_measured.begin() + last + 1);
    m_rows.assign(std::move(heights));
    // Rows after the gap get lower numbers, so a cursor left beyond it would pass over some of
    // them until it wraps.
    m_cursor = std::min(m_cursor, first);
    measureInSight();
    updateGeometries();
    viewport()->update();
}

void EstimatedRowsView::rowsMovedTo(int first, int last, int destination)
{
    std::vector<int> heights(std::size_t(m_rows.count()));
    for (int row = 0; row < m_rows.count(); ++row)
        heights[std::size_t(row)] = m_rows.height(row);
    // Moves the run by rotating the stretch between its old and new place. With a b c d e f,
    // moving rows 1 to 2 to destination 5 rotates b c d e into d e b c, giving a d e b c f. A
    // destination inside the run or right behind it changes nothing.
    const auto moveRun = [&](auto& values) {
        // The destination counts rows before the move, as the model's signal gives it.
        if (destination > last)
            std::rotate(values.begin() + first, values.begin() + last + 1, values.begin() + destination);
        else if (destination < first)
            std::rotate(values.begin() + destination, values.begin() + first, values.begin() + last + 1);
    };
    moveRun(heights);
    // Flags move exactly as the heights do, so a measured height stays with its row; the number of
    // unmeasured rows is the same after the move.
    moveRun(m_measured);
    m_rows.assign(std::move(heights));
    m_cursor = 0;
    measureInSight();
    updateGeometries();
    viewport()->update();
}

// The old heights stay as estimates. A row is counted only when its flag was set, so marking it
// twice does not count it twice.
void EstimatedRowsView::markUnmeasured(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        char& measured = m_measured[std::size_t(row)];
        if (measured) {
            measured = 0;
            ++m_unmeasured;
        }
    }
    m_cursor = std::min(m_cursor, first);
}

// Keeps the present heights until new ones are known, so the content height does not fall back to
// estimates as it does in resetRows.
void EstimatedRowsView::remeasureAll()
{
    if (m_rows.count() != (model() ? model()->rowCount(rootIndex()) : 0)) {
        resetRows();
        return;
    }
    if (m_rows.count() > 0)
        markUnmeasured(0, m_rows.count() - 1);
    const Anchor kept = anchor();
    measureInSight();
    restore(kept);
    scheduleSlice();
    viewport()->update();
}

void EstimatedRowsView::showEvent(QShowEvent* event)
{
    // The base call comes first; by now the view counts as visible, which reestimateAll requires
    // to do its work.
    QAbstractItemView::showEvent(event);
    if (m_estimatesStale)
        reestimateAll();
}

// While hidden it only notes that the estimates are stale, and showEvent calls it again later.
void EstimatedRowsView::reestimateAll()
{
    if (!isVisible()) {
        m_estimatesStale = true;
        return;
    }
    // Taken before resetRows replaces the heights; the row number in it still names the same row
    // afterwards.
    const Anchor kept = anchor();
    resetRows();
    measureInSight();
    restore(kept);
}

void EstimatedRowsView::doItemsLayout()
{
    remeasureAll();
    QAbstractItemView::doItemsLayout();
}

// Replaces the estimate with the delegate's height and tells whether it asked the delegate, not
// whether the height changed. A row already measured costs only the flag check.
bool EstimatedRowsView::measure(int row)
{
    char& measured = m_measured[std::size_t(row)];
    if (measured)
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The delegate gets the width to lay out in; the zero height is what its size hint is to fill
    // in.
    option.rect = QRect(0, 0, viewport()->width(), 0);
    const QModelIndex index = indexOfRow(row);
    // An invalid size hint has a height of -1, which becomes 0 here so that row positions never
    // run backwards.
    m_rows.setHeight(row, std::max(0, itemDelegateForIndex(index)->sizeHint(option, index).height()));
    measured = 1;
    --m_unmeasured;
    return true;
}

// Measures each unmeasured row in sight, and returns true when at least one height changed, so
// that callers know to update the scroll range and repaint.
bool EstimatedRowsView::measureInSight()
{
    if (m_unmeasured == 0 || m_rows.count() == 0)
        return false;
    const QRect seen = sight();
    if (seen.isEmpty())
        return false;
    // Content position of the top of the sight. If that is 100 and its row starts at 90, y starts
    // at -10, so a partly hidden row is measured too.
    const int offset = verticalOffset() + seen.top();
    int row = m_rows.rowAt(offset);
    bool changed = false;
    // Measuring a row moves only the rows below it: the loop walks the column as it then stands.
    for (int y = m_rows.top(row) - offset; row < m_rows.count() && y < seen.height(); ++row) {
        const int before = m_rows.height(row);
        if (measure(row) && m_rows.height(row) != before)
            changed = true;
        y += m_rows.height(row);
    }
    return changed;
}

void EstimatedRowsView::scheduleSlice()
{
    // Does nothing once all rows are measured, so an idle view has no timer running.
    if (m_unmeasured > 0 && !m_sliceTimer.isActive())
        m_sliceTimer.start();
}

void EstimatedRowsView::measureSlice()
{
    if (m_unmeasured == 0 || m_rows.count() == 0)
        return;
    m_sliceClock.start();
    const Anchor kept = anchor();
    int measured = 0;
    bool goOn = true;
    // Only rows really measured count towards the budget, and the check follows the measuring. So
    // a slice with work left gets at least one row done, even if that row alone takes longer than
    // the budget.
    const auto measureRun = [&](int from, int to) {
        for (int row = from; goOn && row < to; ++row)
            if (measure(row))
                goOn = m_sliceGoesOn(++measured);
    };
    // The rows a page around the place in sight, where the user is likely to go next.
    const QRect seen = sight();
    const int top = verticalOffset() + seen.top();
    const int page = seen.height();
    // From one page above the sight to one page below it: with top 1000 and page 600, positions
    // 400 to 2200. The 1 is added because the end of the run is exclusive.
    measureRun(m_rows.rowAt(std::max(0, top - page)), m_rows.rowAt(top + 2 * page) + 1);
    while (goOn && m_unmeasured > 0) {
        if (m_cursor >= m_rows.count())
            m_cursor = 0;
        const int from = m_cursor;
        // Moved on before the run is measured. If the budget ends at row 10 of 0 to 63, the cursor
        // is already 64 and rows 11 to 63 wait until it wraps round; m_unmeasured keeps the slices
        // coming until then.
        m_cursor = std::min(m_rows.count(), from + 64);
        measureRun(from, m_cursor);
    }
    // Runs outside the budget, so no row in sight is left with an estimate when the slice ends.
    const bool inSightChanged = measureInSight();
    restore(kept);
    if (inSightChanged)
        viewport()->update();
    scheduleSlice();
}

QRect EstimatedRowsView::sight() const
{
    // When clipped, only the part that the parents leave visible counts. A view given its full
    // height inside an outer scroll area would otherwise have all its rows in sight and measure
    // them in one go.
    return m_sightClipped ? viewport()->visibleRegion().boundingRect() : viewport()->rect();
}

// Remembers the row at the top edge and how far into it the edge lies: with row 7 starting at 200
// and an offset of 212, that is row 7 and 12 pixels.
EstimatedRowsView::Anchor EstimatedRowsView::anchor() const
{
    if (m_rows.count() == 0)
        return {};
    const int offset = verticalOffset();
    const int row = m_rows.rowAt(offset);
    return {row, offset - m_rows.top(row)};
}

void EstimatedRowsView::restore(const Anchor& kept)
{
    // The range has to match the new heights first, because the scroll bar clamps the value set
    // below to it.
    updateGeometries();
    if (kept.row < 0 || kept.row >= m_rows.count())
        return;
    // If row 7 now starts at 260, an anchor 12 pixels into it gives 272. If the row also shrank to
    // 10 pixels, the 12 is cut to 9 and the offset is 269, still inside that row.
    setOffsetInPlace(m_rows.top(kept.row) + std::min(kept.into, std::max(0, m_rows.height(kept.row) - 1)));
}

void EstimatedRowsView::setOffsetInPlace(int offset)
{
    // setValue calls scrollContentsBy before it returns. The flag makes that call move only the
    // editors, without measuring or repainting, so callers request a repaint themselves where rows
    // in sight changed.
    m_inPlace = true;
    verticalScrollBar()->setValue(offset);
    m_inPlace = false;
}

int EstimatedRowsView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

void EstimatedRowsView::scrollContentsBy(int dx, int dy)
{
    if (m_inPlace) {
        // The rows in sight stand where they stood; those above them changed height.
        updateEditorGeometries();
        return;
    }
    // Scrolling brought unmeasured rows into sight and their heights differ from the estimates, so
    // the range, the row places and the editors are all brought up to date.
    if (measureInSight()) {
        updateGeometries();
        viewport()->update();
        updateEditorGeometries();
        return;
    }
    QAbstractItemView::scrollContentsBy(dx, dy);
}

QRect EstimatedRowsView::visualRect(const QModelIndex& index) const
{
    // Only column 0 directly under the root has a place; other indexes, and rows not yet recorded,
    // get an empty rectangle.
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0 ||
        index.row() >= m_rows.count())
        return {};
    return {0, m_rows.top(index.row()) - verticalOffset(), viewport()->width(), m_rows.height(index.row())};
}

QModelIndex EstimatedRowsView::indexAt(const QPoint& point) const
{
    const int offset = point.y() + verticalOffset();
    // The empty space below the last row belongs to no row: with a total of 300 and no scrolling,
    // a point at y 300 gives an invalid index.
    if (point.y() < 0 || offset >= m_rows.total() || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    return indexOfRow(m_rows.rowAt(offset));
}

void EstimatedRowsView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.row() >= m_rows.count())
        return;
    const int row = index.row();
    const Anchor kept = anchor();
    // The target's own height has to be real before its bottom edge is used; restoring the anchor
    // then keeps the current place while that height changes.
    measure(row);
    restore(kept);
    const int top = m_rows.top(row);
    const int bottom = top + m_rows.height(row);
    const int height = viewport()->height();
    const int offset = verticalOffset();
    int target = offset;
    switch (hint) {
    // With offset 100 and viewport height 200, a row from 280 to 320 gives min(280, 120) = 120,
    // just enough to show it. One from 280 to 580 gives 280, so a row taller than the viewport
    // shows its start.
    case EnsureVisible:
        if (top < offset)
            target = top;
        else if (bottom > offset + height)
            target = std::min(top, bottom - height);
        break;
    case PositionAtTop:
        target = top;
        break;
    case PositionAtBottom:
        target = bottom - height;
        break;
    case PositionAtCenter:
        // A 40 pixel row at 500 in a 200 pixel viewport gives 500 - 80 = 420, with equal space
        // above and below.
        target = top - (height - m_rows.height(row)) / 2;
        break;
    }
    // Set without m_inPlace, so the rows that come into sight are measured on the way; the bar
    // clamps targets outside its range.
    verticalScrollBar()->setValue(target);
}

QModelIndex EstimatedRowsView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int count = m_rows.count();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current row, -1 makes both a step down and a step up land on row 0.
    const int row = current.isValid() ? current.row() : -1;
    const int page = viewport()->height();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        return indexOfRow(std::max(0, row - 1));
    case MoveDown:
    case MoveNext:
        return indexOfRow(std::min(count - 1, row + 1));
    case MoveHome:
        return indexOfRow(0);
    case MoveEnd:
        return indexOfRow(count - 1);
    case MovePageUp:
        // A page is a distance in pixels, not a number of rows: the result is the row found one
        // viewport height above the current row's top.
        return indexOfRow(m_rows.rowAt(std::max(0, m_rows.top(std::max(0, row)) - page)));
    case MovePageDown:
        return indexOfRow(m_rows.rowAt(m_rows.top(std::max(0, row)) + page));
    case MoveLeft:
    case MoveRight:
        break;
    }
    return current;
}

void EstimatedRowsView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    const QRect shown = rect.normalized();
    const int offset = verticalOffset();
    if (m_rows.count() == 0 || shown.bottom() + offset < 0 || shown.top() + offset >= m_rows.total()) {
        // A rectangle that touches no row still passes its command on, so a command that clears
        // does clear the selection.
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    // Rows are taken whole once touched: with 25 pixel rows and no scrolling, y 30 to 70 selects
    // rows 1 and 2.
    const int first = m_rows.rowAt(std::max(0, shown.top() + offset));
    const int last = m_rows.rowAt(shown.bottom() + offset);
    selectionModel()->select(QItemSelection(indexOfRow(first), indexOfRow(last)), command);
}

QRegion EstimatedRowsView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex() || range.top() >= m_rows.count())
            continue;
        const int last = std::min(range.bottom(), m_rows.count() - 1);
        const int top = m_rows.top(range.top()) - verticalOffset();
        // The offset is already taken off top, so it comes off the bottom edge as well. Rows from
        // 100 to 180 at offset 60 give top 40 and height 180 - 40 - 60 = 80.
        region += QRect(0, top, viewport()->width(),
                        m_rows.top(last) + m_rows.height(last) - top - verticalOffset());
    }
    return region & viewport()->rect();
}

void EstimatedRowsView::updateGeometries()
{
    const int height = viewport()->height();
    verticalScrollBar()->setSingleStep(wheelStep);
    verticalScrollBar()->setPageStep(height);
    // The last offset puts the end of the content at the viewport's bottom: 1000 pixels in a
    // viewport of 400 give 600. Content that fits leaves the range at 0.
    verticalScrollBar()->setRange(0, std::max(0, m_rows.total() - height));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
    // Announced only when the total differs from the last one sent. It is stored before the
    // signal, so a listener that resizes the view and leads back here does not set off the same
    // signal again.
    if (m_rows.total() != m_shownContentHeight) {
        m_shownContentHeight = m_rows.total();
        emit contentHeightChanged(m_shownContentHeight);
    }
}

void EstimatedRowsView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QList<int>& roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (topLeft.parent() != rootIndex() || bottomRight.row() >= m_rows.count())
        return;
    // What a row shows beside its text leaves its height as it was.
    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::SizeHintRole))
        return;
    const Anchor kept = anchor();
    // Up to 128 changed rows are then measured at once, even out of sight; of a larger change,
    // only the rows in sight are measured now and the rest are left to the slices.
    markUnmeasured(topLeft.row(), bottomRight.row());
    if (bottomRight.row() - topLeft.row() < manyChangedRows)
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            measure(row);
    measureInSight();
    restore(kept);
    scheduleSlice();
    viewport()->update();
}

void EstimatedRowsView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    // A taller viewport can show rows not yet measured, and restore also fits the scroll range to
    // the new size.
    const Anchor kept = anchor();
    measureInSight();
    restore(kept);
}

void EstimatedRowsView::paintEvent(QPaintEvent* event)
{
    if (!model() || m_rows.count() == 0)
        return;
    if (measureInSight()) {
        // Rows in sight below a row that grew or shrank have moved since the region was asked for.
        updateGeometries();
        viewport()->update();
    }
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State base = option.state;
    const int offset = verticalOffset();
    const int width = viewport()->width();
    const QRect area = event->rect();
    const QModelIndex current = currentIndex();
    // Starts at the row under the top of the area to repaint and stops past its bottom, so the
    // cost depends on the rows drawn and not on the length of the list.
    int row = m_rows.rowAt(offset + area.top());
    for (int y = m_rows.top(row) - offset; row < m_rows.count() && y <= area.bottom(); ++row) {
        const QModelIndex index = indexOfRow(row);
        option.rect = QRect(0, y, width, m_rows.height(row));
        // Reset for each row, or the selected, focused or disabled state of one row would carry
        // over to those below it.
        option.state = base;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (index == current && hasFocus())
            option.state |= QStyle::State_HasFocus;
        if (!(model()->flags(index) & Qt::ItemIsEnabled))
            option.state &= ~QStyle::State_Enabled;
        itemDelegateForIndex(index)->paint(&painter, option, index);
        y += m_rows.height(row);
    }
}

} // namespace tavrik::ui
