#include "features/motion/completed_lists.h"

#include "data/repository/repository_support.h"

#include <QSet>

#include <algorithm>

namespace tavrik::ui {

namespace {

// Whether one list's tasks for today are now all done while one of them was open for today before.
bool justCompleted(const std::vector<repo::TaskDayState>& before, const QDateTime& beforeToday,
                   const std::vector<repo::TaskDayState>& now, const QDateTime& today)
{
    QSet<QString> doneNow;
    for (const repo::TaskDayState& task : now) {
        if (!countsOn(task, today))
            continue;
        if (!task.done)
            return false;
        doneNow.insert(task.id);
    }
    if (doneNow.isEmpty())
        return false;
    return std::any_of(before.begin(), before.end(), [&](const repo::TaskDayState& task) {
        return !task.done && countsOn(task, beforeToday) && doneNow.contains(task.id);
    });
}

} // namespace

bool countsOn(const repo::TaskDayState& task, const QDateTime& day)
{
    if (task.scheduledDate)
        return *task.scheduledDate <= day;
    const bool recurringTemplate = task.isRecurring && !task.originTaskId;
    return !recurringTemplate;
}

QStringList listsJustCompleted(const TaskDayStates& previous, const QDateTime& previousNow,
                               const TaskDayStates& current, const QDateTime& now)
{
    // The day is worked out once, not once per task.
    const QDateTime today = repo::dateOnly(now);
    const QDateTime previousToday = repo::dateOnly(previousNow);
    const std::vector<repo::TaskDayState> none;
    // Each completed list with where the new states first mention it: its first task for today.
    std::vector<std::pair<qint64, QString>> completed;
    for (const auto& list : current.lists()) {
        const ListDayStates* before = previous.list(list->listId);
        if (before == list.get() ||
            !justCompleted(before ? before->states : none, previousToday, list->states, today))
            continue;
        const auto first =
            std::find_if(list->states.begin(), list->states.end(),
                         [&today](const repo::TaskDayState& task) { return countsOn(task, today); });
        completed.emplace_back(list->rowids[std::size_t(first - list->states.begin())], list->listId);
    }
    std::sort(completed.begin(), completed.end());
    QStringList ids;
    for (const auto& [firstMention, listId] : completed)
        ids.push_back(listId);
    return ids;
}

} // namespace tavrik::ui
