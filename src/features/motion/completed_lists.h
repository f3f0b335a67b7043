#pragma once

#include "data/db/gen/tables.h"
#include "data/repository/repository_support.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <vector>

// Written over any task record with the fields that decide a task's day: the whole task, or the narrow
// state that the celebration reads of every task.
namespace tavrik::ui {

// One list's tasks that count for today, in the order given; they point into the tasks grouped.
template <class Task>
struct ListTasksOf {
    QString listId;
    std::vector<const Task*> tasks;
};
using ListTasks = ListTasksOf<db::Task>;

namespace detail {
// The day is worked out once per snapshot, not once per task.
template <class Task>
bool countsOn(const Task& task, const QDateTime& today)
{
    if (task.scheduledDate)
        return *task.scheduledDate <= today;
    const bool recurringTemplate = task.isRecurring && !task.originTaskId;
    return !recurringTemplate;
}
} // namespace detail

// Whether the task is on a list page today: dated today or earlier, or undated and not a recurring
// template.
template <class Task>
bool countsForToday(const Task& task, const QDateTime& now)
{
    return detail::countsOn(task, repo::dateOnly(now));
}

// The tasks that count for today grouped by list, lists in the order they are first met.
template <class Task>
std::vector<ListTasksOf<Task>> tasksByList(const std::vector<Task>& tasks, const QDateTime& now)
{
    const QDateTime today = repo::dateOnly(now);
    std::vector<ListTasksOf<Task>> groups;
    QHash<QString, std::size_t> indexOf;
    for (const Task& task : tasks) {
        if (!detail::countsOn(task, today))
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

// The lists whose tasks for today are now all done while one of them was open for today in the previous
// snapshot (as of its own time), in the order the new snapshot first mentions them. Deleting, moving
// away or adding done tasks never completes a list.
template <class Task>
QStringList listsJustCompleted(const std::vector<Task>& previous, const QDateTime& previousNow,
                               const std::vector<Task>& current, const QDateTime& now)
{
    // Only lists now all done can have been completed; most changes leave none, and the previous
    // snapshot is then not read at all.
    const std::vector<ListTasksOf<Task>> groups = tasksByList(current, now);
    QHash<QString, QSet<QString>> doneNow;
    for (const ListTasksOf<Task>& group : groups) {
        const bool allDone =
            std::all_of(group.tasks.begin(), group.tasks.end(), [](const Task* task) { return task->done; });
        if (!allDone)
            continue;
        QSet<QString>& ids = doneNow[group.listId];
        for (const Task* task : group.tasks)
            ids.insert(task->id);
    }
    if (doneNow.isEmpty())
        return {};

    const QDateTime previousToday = repo::dateOnly(previousNow);
    QSet<QString> hadOpen;
    for (const Task& task : previous) {
        if (task.done || !detail::countsOn(task, previousToday))
            continue;
        const auto ids = doneNow.constFind(task.listId);
        if (ids != doneNow.constEnd() && ids->contains(task.id))
            hadOpen.insert(task.listId);
    }
    QStringList completed;
    for (const ListTasksOf<Task>& group : groups)
        if (hadOpen.contains(group.listId))
            completed.push_back(group.listId);
    return completed;
}

} // namespace tavrik::ui
