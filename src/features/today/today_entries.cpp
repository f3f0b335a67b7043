#include "features/today/today_entries.h"

#include <algorithm>

namespace tavrik::ui {

const db::Task* TodayEntry::first() const
{
    if (task)
        return &*task;
    return children.empty() ? nullptr : &children.front();
}

bool TodayEntry::hasOpen() const
{
    if (task && !task->done)
        return true;
    return std::any_of(children.begin(), children.end(), [](const db::Task& child) { return !child.done; });
}

bool isTodayReference(const db::Task& task)
{
    return task.refProjectTaskId.has_value() || task.refTaskId.has_value();
}

std::vector<TodayEntry> groupTodayRefs(const std::vector<db::Task>& tasks)
{
    // Groups by project, in the order their project first occurs.
    std::vector<QString> order;
    QHash<QString, std::vector<db::Task>> groups;
    std::vector<const db::Task*> plain;
    for (const db::Task& task : tasks) {
        if (isTodayReference(task) && task.refProjectId) {
            if (!groups.contains(*task.refProjectId))
                order.push_back(*task.refProjectId);
            groups[*task.refProjectId].push_back(task);
        } else {
            plain.push_back(&task);
        }
    }

    std::vector<TodayEntry> entries;
    entries.reserve(plain.size() + order.size());
    for (const db::Task* task : plain) {
        if (!task->projectId) {
            entries.push_back({*task, std::nullopt, {}});
            continue;
        }
        entries.push_back({*task, *task->projectId, groups.take(*task->projectId)});
    }
    for (const QString& key : order) {
        if (groups.contains(key))
            entries.push_back({std::nullopt, key, groups.take(key)});
    }
    return entries;
}

QHash<QString, db::Task> todayRefsOf(const std::vector<db::Task>& tasks)
{
    QHash<QString, db::Task> refs;
    for (const db::Task& task : tasks) {
        const std::optional<QString>& item = task.refProjectTaskId ? task.refProjectTaskId : task.refTaskId;
        if (item && !refs.contains(*item))
            refs.insert(*item, task);
    }
    return refs;
}

} // namespace tavrik::ui
