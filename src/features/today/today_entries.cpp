/*
 * Groups a main list's tasks so that the references to one project's tasks stand together, either
 * under a task that carries that project's id or in a group with no task at its head. The grouping
 * works on indexes into the caller's tasks, and groupTodayRefs runs it over every index and then
 * copies the tasks out. An index means something only for the tasks it was grouped from, so
 * entryIn and hasOpenIn must get those same tasks in the same order.
 */
#include "features/today/today_entries.h"

#include <algorithm>
#include <numeric>

namespace tavrik::ui {

const db::Task* TodayEntry::first() const
{
    // The pointer leads into this entry, so it must not outlive the entry or a change to its
    // children.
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

TodayEntryPlaces::TodayEntryPlaces(std::size_t task)
    : m_task(task)
{
}

// A missing task is stored as noTask, the largest size_t, which no index of a real vector reaches.
// The group is made even when there are no children, so key() still answers.
TodayEntryPlaces::TodayEntryPlaces(std::optional<std::size_t> task, QString key,
                                   std::vector<std::size_t> children)
    : m_task(task.value_or(noTask))
    , m_group(std::make_unique<const Group>(Group{std::move(key), std::move(children)}))
{
}

std::optional<std::size_t> TodayEntryPlaces::task() const
{
    return m_task == noTask ? std::nullopt : std::optional(m_task);
}

std::span<const std::size_t> TodayEntryPlaces::children() const
{
    return m_group ? std::span(m_group->children) : std::span<const std::size_t>();
}

std::optional<std::size_t> TodayEntryPlaces::childOf(std::size_t task) const
{
    // The binary search relies on the children ascending. With children 2, 5 and 9, task 5 gives
    // 1, while task 6 stops at the 9 and gives none.
    const std::span<const std::size_t> all = children();
    const auto found = std::lower_bound(all.begin(), all.end(), task);
    return found != all.end() && *found == task ? std::optional(std::size_t(found - all.begin()))
                                                : std::nullopt;
}

TodayEntry TodayEntryPlaces::entryIn(const repo::TaskRecords& tasks) const
{
    TodayEntry entry{task() ? std::optional(tasks[m_task]) : std::nullopt,
                     m_group ? std::optional(m_group->key) : std::nullopt,
                     {}};
    entry.children.reserve(children().size());
    for (const std::size_t child : children())
        entry.children.push_back(tasks[child]);
    return entry;
}

bool TodayEntryPlaces::hasOpenIn(const repo::TaskRecords& tasks) const
{
    if (task() && !tasks[m_task].done)
        return true;
    return std::ranges::any_of(children(), [&](std::size_t child) { return !tasks[child].done; });
}

std::vector<TodayEntryPlaces> groupTodayRefPlaces(const repo::TaskRecords& tasks,
                                                  const std::vector<std::size_t>& shown)
{
    // Groups by project, in the order their project first occurs.
    std::vector<QString> order;
    QHash<QString, std::vector<std::size_t>> groups;
    // A reference without a project id has no group to join, so it stays a plain row.
    const auto grouped = [&](const db::Task& task) { return isTodayReference(task) && task.refProjectId; };
    std::size_t plainCount = 0;
    for (const std::size_t i : shown) {
        const db::Task& task = tasks[i];
        if (!grouped(task)) {
            ++plainCount;
            continue;
        }
        // The hash has no order of its own, so the first occurrence of each project is noted
        // apart.
        if (!groups.contains(*task.refProjectId))
            order.push_back(*task.refProjectId);
        groups[*task.refProjectId].push_back(i);
    }

    std::vector<TodayEntryPlaces> entries;
    entries.reserve(plainCount + order.size());
    for (const std::size_t i : shown) {
        const db::Task& task = tasks[i];
        if (grouped(task))
            continue;
        // Taking the group out of the hash keeps its references from being listed twice: a second
        // task of the same project gets the key but no children. If place 0 refers to project P, 1
        // is plain, 2 belongs to P and 3 refers to Q, the result is 1, then 2 with child 0, then a
        // group of Q with child 3.
        if (task.projectId)
            entries.emplace_back(i, *task.projectId, groups.take(*task.projectId));
        else
            entries.emplace_back(i);
    }
    for (const QString& key : order) {
        // Groups already taken by a heading task are gone from the hash; what remains has no row
        // of its own.
        if (groups.contains(key))
            entries.emplace_back(std::nullopt, key, groups.take(key));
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
        const db::Nullable<QString>& item = task.refProjectTaskId ? task.refProjectTaskId : task.refTaskId;
        if (item && !refs.contains(*item))
            refs.insert(*item, task);
    }
    return refs;
}

} // namespace tavrik::ui
