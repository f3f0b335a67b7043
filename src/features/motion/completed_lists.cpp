#include "features/motion/completed_lists.h"

#include "data/repository/repository_support.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace tavrik::ui {

namespace {

// The day is worked out once per snapshot, not once per task.
bool countsOn(const db::Task& task, const QDateTime& today)
{
    if (task.scheduledDate)
        return *task.scheduledDate <= today;
    const bool recurringTemplate = task.isRecurring && !task.originTaskId;
    return !recurringTemplate;
}

} // namespace

bool countsForToday(const db::Task& task, const QDateTime& now)
{
    return countsOn(task, repo::dateOnly(now));
}

std::vector<ListTasks> tasksByList(const std::vector<db::Task>& tasks, const QDateTime& now)
{
    const QDateTime today = repo::dateOnly(now);
    std::vector<ListTasks> groups;
    QHash<QString, std::size_t> indexOf;
    for (const db::Task& task : tasks) {
        if (!countsOn(task, today))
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

QStringList listsJustCompleted(const std::vector<db::Task>& previous, const QDateTime& previousNow,
                               const std::vector<db::Task>& current, const QDateTime& now)
{
    // Only lists now all done can have been completed; most changes leave none, and the previous
    // snapshot is then not read at all.
    const std::vector<ListTasks> groups = tasksByList(current, now);
    QHash<QString, QSet<QString>> doneNow;
    for (const ListTasks& group : groups) {
        const bool allDone = std::all_of(group.tasks.begin(), group.tasks.end(),
                                         [](const db::Task* task) { return task->done; });
        if (!allDone)
            continue;
        QSet<QString>& ids = doneNow[group.listId];
        for (const db::Task* task : group.tasks)
            ids.insert(task->id);
    }
    if (doneNow.isEmpty())
        return {};

    const QDateTime previousToday = repo::dateOnly(previousNow);
    QSet<QString> hadOpen;
    for (const db::Task& task : previous) {
        if (task.done || !countsOn(task, previousToday))
            continue;
        const auto ids = doneNow.constFind(task.listId);
        if (ids != doneNow.constEnd() && ids->contains(task.id))
            hadOpen.insert(task.listId);
    }
    QStringList completed;
    for (const ListTasks& group : groups)
        if (hadOpen.contains(group.listId))
            completed.push_back(group.listId);
    return completed;
}

} // namespace tavrik::ui
