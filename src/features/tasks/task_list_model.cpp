#include "features/tasks/task_list_model.h"

#include <algorithm>

namespace tavrik::ui {

int TaskListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : taskRowCount() + 1;
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const
{
    const TaskRowInfo* info = infoAt(index.row());
    if (role == IsLastItemRole)
        return info == nullptr;
    if (!info)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return info->task.title;
    case TaskIdRole:
        return info->task.id;
    case IsPlayingRole:
        return m_playingTaskIds.contains(info->task.id);
    default:
        return {};
    }
}

const TaskRowInfo* TaskListModel::infoAt(int row) const
{
    return row >= 0 && row < taskRowCount() ? &m_rows[std::size_t(row)] : nullptr;
}

int TaskListModel::rowOf(const QString& taskId) const
{
    for (int row = 0; row < taskRowCount(); ++row)
        if (m_rows[std::size_t(row)].task.id == taskId)
            return row;
    return -1;
}

const TaskRowInfo* TaskListModel::infoOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const TaskListModel*>(index.model());
    return model ? model->infoAt(index.row()) : nullptr;
}

bool TaskListModel::sameTasksInOrder(const std::vector<TaskRowInfo>& rows) const
{
    return rows.size() == m_rows.size() &&
           std::equal(rows.begin(), rows.end(), m_rows.begin(),
                      [](const TaskRowInfo& a, const TaskRowInfo& b) { return a.task.id == b.task.id; });
}

bool TaskListModel::showsTasksInOrder(const std::vector<const db::Task*>& tasks) const
{
    return tasks.size() == m_rows.size() && std::equal(tasks.begin(), tasks.end(), m_rows.begin(),
                                                       [](const db::Task* task, const TaskRowInfo& row) {
                                                           return !row.group && task->id == row.task.id;
                                                       });
}

void TaskListModel::refreshPlaying(const std::function<bool(const QString& mediaId)>& isPlaying)
{
    QSet<QString> playing;
    for (const TaskRowInfo& row : m_rows)
        if (row.task.mediaId && isPlaying(*row.task.mediaId))
            playing.insert(row.task.id);
    if (playing == m_playingTaskIds)
        return;
    const QSet<QString> changed = (playing - m_playingTaskIds) | (m_playingTaskIds - playing);
    m_playingTaskIds = std::move(playing);
    for (int row = 0; row < taskRowCount(); ++row)
        if (changed.contains(m_rows[std::size_t(row)].task.id))
            emit dataChanged(index(row), index(row), {IsPlayingRole});
}

void TaskListModel::replaceRow(int row, TaskRowInfo info)
{
    m_rows[std::size_t(row)] = std::move(info);
    emit dataChanged(index(row), index(row));
}

void TaskListModel::setRows(std::vector<TaskRowInfo> rows)
{
    if (m_rows.empty() && !rows.empty()) {
        // A first fill arrives as one insertion, so the view lays the rows out once.
        beginInsertRows({}, 0, int(rows.size()) - 1);
        m_rows = std::move(rows);
        endInsertRows();
        return;
    }
    if (sameTasksInOrder(rows)) {
        // The common change (a tick, a rename) moves nothing: compare in place.
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (!(m_rows[row] == rows[row])) {
                m_rows[row] = std::move(rows[row]);
                emit dataChanged(index(int(row)), index(int(row)));
            }
        return;
    }
    QSet<QString> wanted;
    for (const TaskRowInfo& row : rows)
        wanted.insert(row.task.id);

    // Rows that went away, removed in runs from the bottom so the indexes above stay valid.
    for (int row = taskRowCount() - 1; row >= 0;) {
        if (wanted.contains(m_rows[std::size_t(row)].task.id)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !wanted.contains(m_rows[std::size_t(first - 1)].task.id))
            --first;
        beginRemoveRows({}, first, row);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + row + 1);
        endRemoveRows();
        row = first - 1;
    }

    // What is left is in the old order; walk the new order, moving or inserting where it differs.
    for (int target = 0; target < int(rows.size()); ++target) {
        TaskRowInfo& next = rows[std::size_t(target)];
        if (target < taskRowCount() && m_rows[std::size_t(target)].task.id == next.task.id) {
            if (!(m_rows[std::size_t(target)] == next)) {
                m_rows[std::size_t(target)] = std::move(next);
                emit dataChanged(index(target), index(target));
            }
            continue;
        }
        int found = -1;
        for (int row = target + 1; row < taskRowCount(); ++row)
            if (m_rows[std::size_t(row)].task.id == next.task.id) {
                found = row;
                break;
            }
        if (found < 0) {
            beginInsertRows({}, target, target);
            m_rows.insert(m_rows.begin() + target, std::move(next));
            endInsertRows();
            continue;
        }
        beginMoveRows({}, found, found, {}, target);
        TaskRowInfo moved = std::move(m_rows[std::size_t(found)]);
        m_rows.erase(m_rows.begin() + found);
        m_rows.insert(m_rows.begin() + target, std::move(moved));
        endMoveRows();
        if (!(m_rows[std::size_t(target)] == next)) {
            m_rows[std::size_t(target)] = std::move(next);
            emit dataChanged(index(target), index(target));
        }
    }
}

} // namespace tavrik::ui
