#include "features/motion/completed_lists.h"

#include "data/repository/repository_support.h"

#include <algorithm>

namespace tavrik::ui {

bool countsForToday(const db::Task& task, const QDateTime& now)
{
    if (task.scheduledDate)
        return *task.scheduledDate <= repo::dateOnly(now);
    const bool recurringTemplate = task.isRecurring && !task.originTaskId;
    return !recurringTemplate;
}

std::vector<ListTasks> tasksByList(const std::vector<db::Task>& tasks, const QDateTime& now)
{
    std::vector<ListTasks> groups;
    QHash<QString, std::size_t> indexOf;
    for (const db::Task& task : tasks) {
        if (!countsForToday(task, now))
            continue;
        auto found = indexOf.constFind(task.listId);
        if (found == indexOf.constEnd()) {
            found = indexOf.insert(task.listId, groups.size());
            groups.push_back({task.listId, {}});
        }
        groups[*found].tasks.push_back(&task);
    }
    return groups;
}

OpenTasks openTasksForToday(const std::vector<db::Task>& tasks, const QDateTime& now)
{
    OpenTasks open;
    for (const db::Task& task : tasks)
        if (!task.done && countsForToday(task, now))
            open[task.listId].insert(task.id);
    return open;
}

QStringList listsJustCompleted(const OpenTasks& openBefore, const std::vector<db::Task>& current,
                               const QDateTime& now)
{
    QStringList completed;
    for (const ListTasks& group : tasksByList(current, now)) {
        const bool allDone = std::all_of(group.tasks.begin(), group.tasks.end(),
                                         [](const db::Task* task) { return task->done; });
        if (!allDone)
            continue;
        const auto open = openBefore.constFind(group.listId);
        if (open == openBefore.constEnd())
            continue;
        const bool oneWasOpen = std::any_of(group.tasks.begin(), group.tasks.end(),
                                            [&](const db::Task* task) { return open->contains(task->id); });
        if (oneWasOpen)
            completed.push_back(group.listId);
    }
    return completed;
}

} // namespace tavrik::ui
