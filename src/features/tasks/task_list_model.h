#pragma once

#include "features/tasks/task_row_info.h"

#include <QAbstractListModel>
#include <QSet>

#include <functional>
#include <vector>

namespace tavrik::ui {

// The rows of a task list followed by one last item (the footer, or an empty drop row). A new set of
// rows is applied as removals, moves, insertions and changes of single rows, never as a reset, so that
// the view keeps its selection, current row and scroll position.
class TaskListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TaskIdRole = Qt::UserRole + 1, IsLastItemRole, IsPlayingRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setRows(std::vector<TaskRowInfo> rows);
    // Whether the rows show exactly these tasks, in this order, with no group rows.
    bool showsTasksInOrder(const std::vector<const db::Task*>& tasks) const;
    // Asks which rows' recordings play now and reports only the rows whose answer changed, with
    // IsPlayingRole: a player event (a position, a state) must not repaint or lay out the whole list.
    void refreshPlaying(const std::function<bool(const QString& mediaId)>& isPlaying);
    // Changes one row in place.
    void replaceRow(int row, TaskRowInfo info);
    int taskRowCount() const { return int(m_rows.size()); }
    const TaskRowInfo* infoAt(int row) const;
    int rowOf(const QString& taskId) const;
    QModelIndex lastItemIndex() const { return index(taskRowCount()); }

    static const TaskRowInfo* infoOf(const QModelIndex& index);

private:
    bool sameTasksInOrder(const std::vector<TaskRowInfo>& rows) const;
    std::vector<TaskRowInfo> m_rows;
    // The tasks whose recording played at the last refresh.
    QSet<QString> m_playingTaskIds;
};

} // namespace tavrik::ui
