#include "features/today/today_entries.h"

#include <algorithm>
#include <numeric>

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

TodayEntry TodayEntryPlaces::entryIn(const repo::TaskRecords& tasks) const
{
    TodayEntry entry{task ? std::optional(tasks[*task]) : std::nullopt, key, {}};
    entry.children.reserve(children.size());
    for (const std::size_t child : children)
        entry.children.push_back(tasks[child]);
    return entry;
}

bool TodayEntryPlaces::hasOpenIn(const repo::TaskRecords& tasks) const
{
    if (task && !tasks[*task].done)
        return true;
    return std::any_of(children.begin(), children.end(),
                       [&](std::size_t child) { return !tasks[child].done; });
}

std::vector<TodayEntryPlaces> groupTodayRefPlaces(const repo::TaskRecords& tasks,
                                                  const std::vector<std::size_t>& shown)
{
    // Groups by project, in the order their project first occurs.
    std::vector<QString> order;
    QHash<QString, std::vector<std::size_t>> groups;
    std::vector<std::size_t> plain;
    plain.reserve(shown.size());
    for (const std::size_t i : shown) {
        const db::Task& task = tasks[i];
        if (isTodayReference(task) && task.refProjectId) {
            if (!groups.contains(*task.refProjectId))
                order.push_back(*task.refProjectId);
            groups[*task.refProjectId].push_back(i);
        } else {
            plain.push_back(i);
        }
    }

    std::vector<TodayEntryPlaces> entries;
    entries.reserve(plain.size() + order.size());
    for (const std::size_t i : plain) {
        const std::optional<QString>& projectId = tasks[i].projectId;
        if (!projectId) {
            entries.push_back({i, std::nullopt, {}});
            continue;
        }
        entries.push_back({i, *projectId, groups.take(*projectId)});
    }
    for (const QString& key : order) {
        if (groups.contains(key))
            entries.push_back({std::nullopt, key, groups.take(key)});
    }
    return entries;
}

std::vector<TodayEntry> groupTodayRefs(const repo::TaskRecords& tasks)
{
    std::vector<std::size_t> all(tasks.size());
    std::iota(all.begin(), all.end(), std::size_t(0));
    std::vector<TodayEntry> entries;
    for (const TodayEntryPlaces& places : groupTodayRefPlaces(tasks, all))
        entries.push_back(places.entryIn(tasks));
    return entries;
}

QHash<QString, db::Task> todayRefsOf(const repo::TaskRecords& tasks)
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
