#pragma once

#include "data/db/gen/tables.h"
#include "data/repository/repository_support.h"
#include "features/motion/today_snapshot.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <type_traits>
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

namespace detail {
template <class Each>
const auto& taskOf(const Each& each)
{
    if constexpr (std::is_pointer_v<Each>)
        return *each;
    else
        return each;
}

// Whether one list's tasks for today are now all done while one of them was open for today before; both
// hold that list's tasks alone, as tasks or as pointers to them.
template <class Now, class Before>
bool justCompleted(const Before& before, const QDateTime& beforeToday, const Now& now, const QDateTime& today)
{
    QSet<QString> doneNow;
    for (const auto& each : now) {
        const auto& task = taskOf(each);
        if (!countsOn(task, today))
            continue;
        if (!task.done)
            return false;
        doneNow.insert(task.id);
    }
    if (doneNow.isEmpty())
        return false;
    return std::any_of(before.begin(), before.end(), [&](const auto& each) {
        const auto& task = taskOf(each);
        return !task.done && countsOn(task, beforeToday) && doneNow.contains(task.id);
    });
}
} // namespace detail

// The lists whose tasks for today are now all done while one of them was open for today in the previous
// snapshot (as of its own time), in the order the new snapshot first mentions them. Deleting, moving
// away or adding done tasks never completes a list.
template <class Task>
QStringList listsJustCompleted(const std::vector<Task>& previous, const QDateTime& previousNow,
                               const std::vector<Task>& current, const QDateTime& now)
{
    // Only lists now all done can have been completed; most changes leave none, and the previous
    // snapshot is then not read at all.
    std::vector<const ListTasksOf<Task>*> allDone;
    const std::vector<ListTasksOf<Task>> groups = tasksByList(current, now);
    for (const ListTasksOf<Task>& group : groups) {
        if (std::all_of(group.tasks.begin(), group.tasks.end(), [](const Task* task) { return task->done; }))
            allDone.push_back(&group);
    }
    if (allDone.empty())
        return {};

    const std::vector<ListTasksOf<Task>> before = tasksByList(previous, previousNow);
    QHash<QString, const ListTasksOf<Task>*> beforeByList;
    for (const ListTasksOf<Task>& group : before)
        beforeByList.insert(group.listId, &group);
    const QDateTime today = repo::dateOnly(now);
    const QDateTime previousToday = repo::dateOnly(previousNow);
    QStringList completed;
    for (const ListTasksOf<Task>* group : allDone) {
        const ListTasksOf<Task>* was = beforeByList.value(group->listId);
        if (was && detail::justCompleted(was->tasks, previousToday, group->tasks, today))
            completed.push_back(group->listId);
    }
    return completed;
}

// The same over states grouped by list. A list whose group the two share is as it was and cannot have
// just been completed, so only the groups a change made anew are compared: after a whole read, all.
QStringList listsJustCompleted(const TaskDayStates& previous, const QDateTime& previousNow,
                               const TaskDayStates& current, const QDateTime& now);

} // namespace tavrik::ui
