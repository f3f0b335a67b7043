/*
 * Shows the task list's rows and turns mouse, keyboard and drag input into calls on the
 * controller, which decides what happens to the tasks. A left press is recorded with its row and
 * part, and then becomes one of four things: a long press, a drag from the handle, a sideways
 * swipe or, on release, a click. m_motion holds what is drawn while a row swipes or is dragged and
 * where a drop would land, so each change to it is followed by a viewport update. Hit-testing goes
 * through geometryOf, which asks the tile for the row's geometry.
 */
#include "features/tasks/task_rows_view.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "features/shared/priority_flag.h"
#include "features/tasks/task_list_controller.h"
#include "l10n/gen/app_localizations.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace tavrik::ui {

namespace {

constexpr int swipeStartDistance = 8;
constexpr double flingSpeed = 1.0; // pixels per millisecond
// A fast flick also has to travel this far, so a twitch just past the swipe start does not count
// as a fling.
constexpr int flingDistance = 24;

} // namespace

// One left-button press, from mousePressEvent until the release, the start of a drag or the next
// press. swiping and longPressed exclude each other: a swipe stops the timer, and a long press
// makes later moves return early.
struct TaskRowsView::Press {
    // Persistent, because rows can come and go while the button is held; it follows its row and
    // turns invalid when the row is removed.
    QPersistentModelIndex index;
    QPoint at;
    TaskRowPart part = TaskRowPart::none;
    bool swiping = false;
    bool longPressed = false;
    QPoint lastMove;
    quint64 lastMoveTime = 0;
    double speed = 0; // pixels per millisecond, along x
};

// m_runDrag can be swapped for another function; the default one blocks in exec() until the drag
// ends.
TaskRowsView::TaskRowsView(TaskListController& controller, TimerFactory& timers, QWidget* parent)
    : EstimatedRowsView(parent)
    , m_controller(controller)
    , m_tile(new TaskTile(m_motion, this))
    , m_longPress(timers.create())
    , m_runDrag([](QDrag* drag) { drag->exec(Qt::MoveAction); })
{
    setModel(&controller.model());
    setItemDelegate(m_tile);
    m_tile->setPlayButton(controller.hooks().playButton);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    // Without tracking, moves arrive only while a button is down, and the hand cursor over the
    // drag handle would not appear.
    setMouseTracking(true);
    // Drops are handled here; the view's own drag and drop of items stays off.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

// Defined here because deleting m_press needs the complete Press type.
TaskRowsView::~TaskRowsView() = default;

const TaskRowInfo* TaskRowsView::infoAt(const QModelIndex& index) const
{
    return TaskListModel::infoOf(index);
}

// The rectangles are in viewport coordinates. The item's bottom pixel line is left out of the row,
// so a point on it hits no part. An index without info gives an empty geometry, which contains no
// point either.
TaskRowGeometry TaskRowsView::geometryOf(const QModelIndex& index) const
{
    const TaskRowInfo* info = infoAt(index);
    if (!info)
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index).adjusted(0, 0, 0, -1);
    return m_tile->geometry(option, *info);
}

// Gives the drawn check box rather than its larger tap target, and the title for body. The result
// is empty when the task has no row or the row lacks the part.
QRect TaskRowsView::partRect(const QString& taskId, TaskRowPart part) const
{
    const int row = m_controller.model().rowOf(taskId);
    if (row < 0)
        return {};
    const TaskRowGeometry g = geometryOf(m_controller.model().index(row));
    switch (part) {
    case TaskRowPart::dragHandle:
        return g.dragHandle;
    case TaskRowPart::checkBox:
        return g.checkBox;
    case TaskRowPart::carryBadge:
        return g.badges.empty() ? QRect() : g.badges.front();
    case TaskRowPart::checklistChip:
        return g.checklistChip;
    case TaskRowPart::playButton:
        return g.playButton;
    case TaskRowPart::priorityFlag:
        return g.priorityFlag;
    case TaskRowPart::moreButton:
        return g.moreButton;
    case TaskRowPart::body:
        return g.title;
    case TaskRowPart::groupToggle:
        return g.groupButton;
    case TaskRowPart::none:
        break;
    }
    return {};
}

// Also guards the context menu and the Delete key, so that editing and deleting are offered under
// the same conditions however they are asked for.
bool TaskRowsView::takesSwipes(const TaskRowInfo& info) const
{
    return !info.compact && !info.readOnly && !info.isGroupHeader() && !m_controller.selecting();
}

int TaskRowsView::estimatedRowHeight(int row) const
{
    const TaskListModel& rows = m_controller.model();
    return m_tile->estimatedHeight(font(), layoutDirection(), rows.placeAt(row), row == rows.rowCount() - 1);
}

void TaskRowsView::resizeEvent(QResizeEvent* event)
{
    // Title wrapping depends on the width alone, so a change of height keeps the estimates. The
    // tile has to know the new width before the rows are estimated again.
    if (m_tile->rowWidth() != viewport()->width()) {
        m_tile->setRowWidth(viewport()->width());
        reestimateAll();
    }
    EstimatedRowsView::resizeEvent(event);
}

void TaskRowsView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // Heights kept by the model belong to the old font and have to go before new estimates are
        // made.
        m_controller.model().forgetHeights();
        reestimateAll();
    }
    EstimatedRowsView::changeEvent(event);
}

void TaskRowsView::mousePressEvent(QMouseEvent* event)
{
    EstimatedRowsView::mousePressEvent(event);
    // Dropped before the button is checked, so that a right click in the middle of a press also
    // ends that press and its timer.
    m_press.reset();
    m_longPress->stop();
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    const TaskRowInfo* info = infoAt(index);
    if (!info)
        return;
    m_press = std::make_unique<Press>();
    m_press->index = index;
    m_press->at = event->position().toPoint();
    // The part is fixed here; the release acts on it even if the pointer has since moved to
    // another part of the row.
    m_press->part = taskRowPartAt(geometryOf(index), *info, m_press->at);
    m_press->lastMove = m_press->at;
    m_press->lastMoveTime = event->timestamp();
    // Copied, since the info may be gone by the time the timer fires.
    const QString id = info->task.id;
    m_longPress->start(longPressDelay, [this, id] {
        if (!m_press || m_press->swiping)
            return;
        // Marked before the controller is called, so the release that follows is not taken for a
        // click as well.
        m_press->longPressed = true;
        m_controller.longPress(id);
    });
}

void TaskRowsView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // No press is under way, so only the cursor is adjusted.
    if (!m_press || !(event->buttons() & Qt::LeftButton)) {
        const TaskRowInfo* info = infoAt(indexAt(at));
        const bool overHandle =
            info && taskRowPartAt(geometryOf(indexAt(at)), *info, at) == TaskRowPart::dragHandle;
        viewport()->setCursor(overHandle ? Qt::OpenHandCursor : Qt::ArrowCursor);
        return;
    }
    const TaskRowInfo* info = infoAt(m_press->index);
    if (!info || m_press->longPressed)
        return;
    const QPoint moved = at - m_press->at;
    if (m_press->part == TaskRowPart::dragHandle && !m_press->swiping) {
        if (moved.manhattanLength() >= QApplication::startDragDistance()) {
            m_longPress->stop();
            // A copy, because events are still handled while the drag runs and the list may change
            // under the pointer. The press is dropped first too, as the drag takes over the mouse.
            const TaskRowInfo dragged = *info;
            m_press.reset();
            startDrag(dragged);
        }
        return;
    }
    if (!m_press->swiping) {
        // A swipe needs 8 pixels sideways and at least as much sideways as up or down: (10, 4)
        // starts one, (6, 0) and (10, 12) do not. Until it starts, the long press stays armed.
        if (std::abs(moved.x()) < swipeStartDistance || std::abs(moved.x()) < std::abs(moved.y()) ||
            !takesSwipes(*info))
            return;
        m_press->swiping = true;
        m_longPress->stop();
        m_motion.swipingId = info->task.id;
    }
    const quint64 elapsed = event->timestamp() - m_press->lastMoveTime;
    // Speed of the latest step only: 24 pixels in 16 ms give 1.5. Two moves with the same
    // timestamp keep the earlier value instead of dividing by zero.
    if (elapsed > 0)
        m_press->speed = double(at.x() - m_press->lastMove.x()) / double(elapsed);
    m_press->lastMove = at;
    m_press->lastMoveTime = event->timestamp();
    m_motion.swipeOffset = moved.x();
    viewport()->update();
}

void TaskRowsView::mouseReleaseEvent(QMouseEvent* event)
{
    EstimatedRowsView::mouseReleaseEvent(event);
    m_longPress->stop();
    if (!m_press || event->button() != Qt::LeftButton)
        return;
    // Taken out of m_press first, so no press is left over whatever the controller calls below set
    // off.
    const std::unique_ptr<Press> press = std::move(m_press);
    const TaskRowInfo* info = infoAt(press->index);
    if (press->swiping) {
        const int offset = event->position().toPoint().x() - press->at.x();
        // The last movement must point the same way as the whole swipe: 60 pixels to the right
        // ending in a quick jerk back to the left is no fling, and only the distance counts then.
        const bool fling = std::abs(press->speed) >= flingSpeed && std::abs(offset) >= flingDistance &&
                           (press->speed > 0) == (offset > 0);
        m_motion = TaskRowMotion{};
        viewport()->update();
        if (info)
            finishSwipe(info->task.id, offset, fling);
        return;
    }
    if (press->longPressed || !info)
        return;
    // Letting go over another row cancels the click.
    if (indexAt(event->position().toPoint()) != press->index)
        return;
    click(press->index, press->part, event->position().toPoint());
}

// Qt sends this in place of the second press, so it is handled as one; the release after it then
// clicks again.
void TaskRowsView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click is a click of its own: ticking twice in a row undoes the first tick.
    mousePressEvent(event);
}

void TaskRowsView::finishSwipe(const QString& taskId, int offset, bool fling)
{
    // Share of the view's width covered: 120 pixels in a view of 400 give 0.3. The floor of 1
    // avoids a division by zero.
    const double share = double(std::abs(offset)) / double(std::max(1, viewport()->width()));
    // Right is the end side only in a left-to-right layout; in a right-to-left one the same
    // movement goes towards the start.
    const bool towardsEnd = (offset > 0) == (layoutDirection() == Qt::LeftToRight);
    // The row springs back either way: a deleted task leaves only when the list no longer holds it.
    if (towardsEnd && (share > deleteSwipeShare || fling))
        m_controller.swipeToEnd(taskId);
    else if (!towardsEnd && (share > editSwipeShare || fling))
        m_controller.swipeToStart(taskId);
}

void TaskRowsView::click(const QModelIndex& index, TaskRowPart part, const QPoint& at)
{
    const TaskRowInfo* info = infoAt(index);
    if (!info)
        return;
    const QString id = info->task.id;
    // In selection mode and on compact rows the whole row is one target, so the part is ignored.
    if (m_controller.selecting() || info->compact) {
        m_controller.tap(id);
        return;
    }
    switch (part) {
    case TaskRowPart::checkBox:
        m_controller.checkBox(id);
        break;
    case TaskRowPart::carryBadge:
        m_controller.carryBadge(id);
        break;
    case TaskRowPart::moreButton:
        m_controller.moreButton(id);
        break;
    case TaskRowPart::playButton:
        m_controller.togglePlay(id);
        break;
    case TaskRowPart::priorityFlag: {
        if (info->readOnly)
            break;
        const AppLocalizations& l10n = m_controller.l10n();
        // popup() returns at once and the choice comes later, so the callback carries the id and
        // not the info.
        QMenu* menu = PriorityFlag::menu(this, l10n, int(info->task.priority), [this, id](int priority) {
            m_controller.setPriority(id, priority);
        });
        menu->popup(viewport()->mapToGlobal(at));
        break;
    }
    case TaskRowPart::groupToggle:
        m_controller.toggleGroup(info->group->key);
        break;
    // A handle pressed but not moved far enough for a drag acts like the rest of the row.
    case TaskRowPart::dragHandle:
    case TaskRowPart::checklistChip:
    case TaskRowPart::body:
        m_controller.tap(id);
        break;
    case TaskRowPart::none:
        break;
    }
}

void TaskRowsView::contextMenuEvent(QContextMenuEvent* event)
{
    const TaskRowInfo* info = infoAt(indexAt(event->pos()));
    if (!info || !takesSwipes(*info))
        return;
    const QString id = info->task.id;
    const AppLocalizations& l10n = m_controller.l10n();
    auto* menu = new QMenu(this);
    // The menu outlives this function and frees itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Both entries call what the matching swipe calls, so the controller sees no difference
    // between them.
    menu->addAction(l10n.taskEditAction(), this, [this, id] { m_controller.swipeToStart(id); });
    menu->addAction(l10n.taskDeleteAction(), this, [this, id] { m_controller.swipeToEnd(id); });
    menu->popup(event->globalPos());
}

void TaskRowsView::keyPressEvent(QKeyEvent* event)
{
    const TaskRowInfo* info = infoAt(currentIndex());
    if (info) {
        switch (event->key()) {
        case Qt::Key_Delete:
            if (takesSwipes(*info))
                m_controller.swipeToEnd(info->task.id);
            // The key is used up even on a row that refuses deletion, so the base class does not
            // get it.
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_controller.tap(info->task.id);
            return;
        case Qt::Key_Space:
            if (m_controller.selecting())
                m_controller.tap(info->task.id);
            else
                m_controller.checkBox(info->task.id);
            return;
        default:
            break;
        }
    }
    // Arrows and other keys keep the base view's behaviour, as does every key when there is no
    // current row.
    EstimatedRowsView::keyPressEvent(event);
}

bool TaskRowsView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const TaskRowInfo* info = infoAt(index);
        // Part and info are read at the same moment, so a groupToggle part means that info->group
        // is set.
        const TaskRowPart part =
            info ? taskRowPartAt(geometryOf(index), *info, help->pos()) : TaskRowPart::none;
        const AppLocalizations& l10n = m_controller.l10n();
        if (part == TaskRowPart::priorityFlag)
            QToolTip::showText(help->globalPos(), PriorityFlag::tooltip(l10n, int(info->task.priority)),
                               viewport());
        else if (part == TaskRowPart::moreButton)
            QToolTip::showText(help->globalPos(), l10n.taskMore(), viewport());
        else if (part == TaskRowPart::groupToggle)
            QToolTip::showText(help->globalPos(),
                               info->group->collapsed ? l10n.todayShowTasks() : l10n.todayHideTasks(),
                               viewport());
        else
            QToolTip::hideText();
        // Handled even without a text, which keeps the base view from showing a tooltip of its
        // own.
        return true;
    }
    return EstimatedRowsView::viewportEvent(event);
}

QPixmap TaskRowsView::dragCard(const db::Task& task) const
{
    const AppPalette& colors = AppColors::current();
    QFont font = this->font();
    font.setPointSizeF(13 * 72.0 / 96.0);
    const QFontMetrics metrics(font);
    // Follows the view between 160 and 320 pixels: a view of 300 gives 272, one of 150 gives 160
    // and one of 900 gives 320.
    const int width = std::min(320, std::max(160, viewport()->width() - 2 * taskRowInset));
    const int textWidth = width - 28;
    const QStringList lines = wrapTaskTitle(task.title, font, textWidth, 2);
    const int height = metrics.lineSpacing() * int(lines.size()) + 24;
    const qreal ratio = devicePixelRatioF();
    // The extra 4 and 6 pixels hold the shadow, which is offset by (2, 4). The size is in device
    // pixels, so at ratio 2 a card 272 wide needs 552; after setDevicePixelRatio painting goes on
    // in logical pixels.
    QPixmap card(QSize(width + 4, height + 6) * ratio);
    card.setDevicePixelRatio(ratio);
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(QRectF(2, 4, width, height), 10, 10);
    painter.setBrush(colors.surface);
    painter.drawRoundedRect(QRectF(0, 0, width, height), 10, 10);
    painter.setPen(colors.text);
    painter.setFont(font);
    // Taken from the whole title, so both lines run the same way even if the second one starts in
    // another script.
    const QTextOption title = ownDirectionTextOption(task.title);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRectF(14, 12 + i * metrics.lineSpacing(), textWidth, metrics.lineSpacing()),
                         lines[i], title);
    return card;
}

// The row is marked as dragged only while m_runDrag runs. What follows that call also clears the
// drop marker, so none stays behind when the drag ends elsewhere or is cancelled.
void TaskRowsView::startDrag(const TaskRowInfo& info)
{
    auto* drag = new QDrag(this);
    drag->setMimeData(new TaskDragMime(TaskDrag{info.task, info.task.listId}));
    drag->setPixmap(dragCard(info.task));
    drag->setHotSpot(QPoint(0, 0));
    m_motion.draggingId = info.task.id;
    viewport()->update();
    m_runDrag(drag);
    m_motion.draggingId.clear();
    setDropRow(-1);
    viewport()->update();
}

// The entry returned here is what willAccept, zoneRow and dropIndex of the controller take; it is
// not yet a position in the list.
int TaskRowsView::dropEntryAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    // Below the last item counts as the last item.
    return index.isValid() ? index.row() : m_controller.model().taskRowCount();
}

void TaskRowsView::setDropRow(int row)
{
    // Drag moves arrive in quick succession, so a repaint is asked for only when the marker moves.
    // A row of -1 means no marker.
    if (m_motion.dropRow == row)
        return;
    m_motion.dropRow = row;
    viewport()->update();
}

// Decides whether a drop at this point is taken and sets the event and the marker to match. Enter,
// move and drop all go through it, so the marker shown agrees with what a drop would do.
bool TaskRowsView::updateDropTarget(QDropEvent* event)
{
    const auto drag = TaskDragMime::dragOf(event->mimeData());
    const int entry = dropEntryAt(event->position().toPoint());
    if (!drag || !m_controller.willAccept(*drag, entry)) {
        event->ignore();
        setDropRow(-1);
        return false;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    setDropRow(m_controller.zoneRow(entry));
    return true;
}

void TaskRowsView::dragEnterEvent(QDragEnterEvent* event)
{
    if (TaskDragMime::dragOf(event->mimeData())) {
        event->acceptProposedAction();
        updateDropTarget(event);
        // updateDropTarget may have ignored the event because the row under the pointer refuses
        // the task. Accepted again, since Qt sends no moves after a refused enter and the rows
        // further on could not be reached.
        event->accept();
    } else {
        event->ignore();
    }
}

void TaskRowsView::dragMoveEvent(QDragMoveEvent* event)
{
    updateDropTarget(event);
}

void TaskRowsView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
    setDropRow(-1);
}

void TaskRowsView::dropEvent(QDropEvent* event)
{
    // Checked afresh at the point of release. Acceptance also means the mime data holds a drag,
    // which the dereference below relies on.
    const bool accepted = updateDropTarget(event);
    setDropRow(-1);
    if (!accepted)
        return;
    const int entry = dropEntryAt(event->position().toPoint());
    m_controller.drop(*TaskDragMime::dragOf(event->mimeData()), m_controller.dropIndex(entry));
}

} // namespace tavrik::ui
