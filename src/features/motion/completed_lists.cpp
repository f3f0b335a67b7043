#include "features/motion/completed_lists.h"

namespace tavrik::ui {

QStringList listsJustCompleted(const TaskDayStates& previous, const QDateTime& previousNow,
                               const TaskDayStates& current, const QDateTime& now)
{
    const QDateTime today = repo::dateOnly(now);
    const QDateTime previousToday = repo::dateOnly(previousNow);
    const std::vector<repo::TaskDayState> none;
    // Each completed list with where the new snapshot first mentions it: its first task for today.
    std::vector<std::pair<qint64, QString>> completed;
    for (const auto& list : current.lists()) {
        const ListDayStates* before = previous.list(list->listId);
        if (before == list.get() ||
            !detail::justCompleted(before ? before->states : none, previousToday, list->states, today))
            continue;
        const auto first =
            std::find_if(list->states.begin(), list->states.end(),
                         [&today](const repo::TaskDayState& task) { return detail::countsOn(task, today); });
        completed.emplace_back(list->rowids[std::size_t(first - list->states.begin())], list->listId);
    }
    std::sort(completed.begin(), completed.end());
    QStringList ids;
    for (const auto& [firstMention, listId] : completed)
        ids.push_back(listId);
    return ids;
}

} // namespace tavrik::ui
