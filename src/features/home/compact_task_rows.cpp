/*
 * Shows a few tasks in a list view that does not scroll: setTasks() describes each task as a model
 * row, the tile measures the rows, and sizeHint() reports their total height. The mouse handlers
 * look up the task under the pointer and either emit a signal or ignore the event, so that it goes
 * on to the parent widget.
 */
#include "features/home/compact_task_rows.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace tavrik::ui {

CompactTaskRows::CompactTaskRows(QWidget* parent)
    : QListView(parent)
    , m_tile(new TaskTile(m_motion, this))
{
    setModel(&m_model);
    setItemDelegate(m_tile);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    // The fixed vertical policy holds the view to sizeHint(), so whatever changes the rows or
    // their width must call updateGeometry().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(false);
}

void CompactTaskRows::setTasks(const std::vector<db::Task>& tasks, bool readOnly,
                               const AppLocalizations& l10n, const QDate& today)
{
    TaskRowSources sources;
    sources.today = today;
    sources.readOnly = readOnly;
    sources.compact = true;
    std::vector<TaskRowInfo> rows;
    rows.reserve(tasks.size());
    for (const db::Task& task : tasks)
        rows.push_back(describeTaskRow(task, sources, l10n));
    m_model.setRows(std::move(rows));
    // The model's last item is a list's drop row, which a card has no use for.
    for (int row = 0; row < m_model.rowCount(); ++row)
        setRowHidden(row, row >= m_model.taskRowCount());
    updateGeometry();
}

int CompactTaskRows::rowsHeight() const
{
    QStyleOptionViewItem option;
    option.initFrom(this);
    int height = 0;
    // Counts task rows only; with the hidden drop row included, a gap would stay below the last
    // task.
    for (int row = 0; row < m_model.taskRowCount(); ++row)
        height += m_tile->sizeHint(option, m_model.index(row)).height();
    return height;
}

QSize CompactTaskRows::sizeHint() const
{
    return {QListView::sizeHint().width(), rowsHeight()};
}

QRect CompactTaskRows::rowRect(const QString& taskId) const
{
    const int row = m_model.rowOf(taskId);
    return row < 0 ? QRect() : visualRect(m_model.index(row));
}

void CompactTaskRows::resizeEvent(QResizeEvent* event)
{
    // The tile gets the new width before the base class and the delayed layout run, so that
    // neither works with the old one.
    m_tile->setRowWidth(viewport()->width());
    QListView::resizeEvent(event);
    scheduleDelayedItemsLayout();
    updateGeometry();
}

QString CompactTaskRows::taskIdAt(const QPoint& point) const
{
    // An empty id stands for a point without a task; the handlers below depend on it.
    const TaskRowInfo* info = TaskListModel::infoOf(indexAt(point));
    return info ? info->task.id : QString();
}

void CompactTaskRows::mousePressEvent(QMouseEvent* event)
{
    // The base class is not called, so the view starts no press handling of its own. Accepting
    // keeps the mouse here until the release, which is what emits tapped().
    if (taskIdAt(event->position().toPoint()).isEmpty())
        event->ignore();
    else
        event->accept();
}

void CompactTaskRows::mouseMoveEvent(QMouseEvent* event)
{
    event->ignore();
}

void CompactTaskRows::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Accepted to keep the double click from the parent. The release after it is handled like any
    // other, so two quick taps emit tapped() twice.
    event->accept();
}

void CompactTaskRows::mouseReleaseEvent(QMouseEvent* event)
{
    const QString id = taskIdAt(event->position().toPoint());
    if (id.isEmpty() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    emit tapped(id);
}

void CompactTaskRows::contextMenuEvent(QContextMenuEvent* event)
{
    const QString id = taskIdAt(event->pos());
    if (id.isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
    emit actionsAsked(id);
}

} // namespace tavrik::ui
