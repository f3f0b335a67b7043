#pragma once

#include "data/db/gen/tables.h"
#include "data/repository/task_records.h"

#include <QHash>

#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tavrik::ui {

// One row of a main list grouped by project: a plain task, a task heading the references to its
// project's tasks (the project's update item), or a header-only group of references.
struct TodayEntry {
    std::optional<db::Task> task;
    // The project id of a group; none for a plain row.
    std::optional<QString> key;
    std::vector<db::Task> children;

    const db::Task* first() const;
    bool hasOpen() const;
    bool operator==(const TodayEntry&) const = default;
};

// The same entry by the places of its tasks in the tasks it was grouped from, for a caller that keeps
// those tasks and need not copy them. Nearly every entry of a long list is a plain task: it holds only
// its place, and the rare group holds its key and references behind one pointer.
class TodayEntryPlaces {
public:
    // A plain task.
    explicit TodayEntryPlaces(std::size_t task);
    TodayEntryPlaces(std::optional<std::size_t> task, QString key, std::vector<std::size_t> children);

    std::optional<std::size_t> task() const;
    // The project id of a group; none for a plain row.
    const QString* key() const { return m_group ? &m_group->key : nullptr; }
    // Ascending, as the places they were grouped from.
    std::span<const std::size_t> children() const;
    // Where the task at that place stands among the children; none when it is not one of them.
    std::optional<std::size_t> childOf(std::size_t task) const;

    TodayEntry entryIn(const repo::TaskRecords& tasks) const;
    bool hasOpenIn(const repo::TaskRecords& tasks) const;

private:
    struct Group {
        QString key;
        std::vector<std::size_t> children;
    };
    static constexpr std::size_t noTask = std::numeric_limits<std::size_t>::max();

    std::size_t m_task;
    std::unique_ptr<const Group> m_group;
};

bool isTodayReference(const db::Task& task);

// Every task stands exactly once in the result: plain rows in order, references under the row of
// their project or, when it has none, in header-only groups after everything else.
std::vector<TodayEntry> groupTodayRefs(const repo::TaskRecords& tasks);
// The same over the tasks at the places shown, which ascend.
std::vector<TodayEntryPlaces> groupTodayRefPlaces(const repo::TaskRecords& tasks,
                                                  const std::vector<std::size_t>& shown);

// From each referenced item's id (project task first, else list task) to its first reference.
QHash<QString, db::Task> todayRefsOf(const repo::TaskRecords& tasks);

} // namespace tavrik::ui
