#pragma once

#include "features/shared/long_press.h"
#include "features/tasks/estimated_rows_view.h"
#include "features/tasks/task_tile.h"
#include "platform/timers.h"

#include <QPersistentModelIndex>

#include <functional>
#include <memory>

class QDrag;

namespace tavrik::ui {

class TaskListController;

// The scrolled rows of a task list. Turns pointer and keyboard input into the row gestures: tap, check
// box, long press, the buttons of the row, the two swipes, and dragging a row by its handle.
class TaskRowsView final : public EstimatedRowsView {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds longPressDelay = ui::longPressDelay;
    static constexpr double deleteSwipeShare = 0.4;
    static constexpr double editSwipeShare = 0.3;

    TaskRowsView(TaskListController& controller, TimerFactory& timers, QWidget* parent = nullptr);
    ~TaskRowsView() override;

    TaskTile& tile() { return *m_tile; }
    // Measures the rows again, after the last item changed its height.
    void relayout() { remeasureAll(); }
    const TaskRowMotion& motion() const { return m_motion; }
    // Where the part of the row of that task sits, in viewport coordinates; empty when not shown.
    QRect partRect(const QString& taskId, TaskRowPart part) const;
    // Runs a started drag; the platform's drag loop unless a test replaces it.
    void setDragRunner(std::function<void(QDrag*)> run) { m_runDrag = std::move(run); }
    // The card the pointer carries while a task is dragged.
    QPixmap dragCard(const db::Task& task) const;

protected:
    int estimatedRowHeight(int row) const override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Press;
    const TaskRowInfo* infoAt(const QModelIndex& index) const;
    TaskRowGeometry geometryOf(const QModelIndex& index) const;
    bool takesSwipes(const TaskRowInfo& info) const;
    void finishSwipe(const QString& taskId, int offset, bool fling);
    void click(const QModelIndex& index, TaskRowPart part, const QPoint& at);
    void startDrag(const TaskRowInfo& info);
    int dropEntryAt(const QPoint& point) const;
    bool updateDropTarget(QDropEvent* event);
    void setDropRow(int row);

    TaskListController& m_controller;
    TaskRowMotion m_motion;
    TaskTile* m_tile;
    std::unique_ptr<Timer> m_longPress;
    std::unique_ptr<Press> m_press;
    std::function<void(QDrag*)> m_runDrag;
};

} // namespace tavrik::ui
