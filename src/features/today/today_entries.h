#pragma once

#include "data/db/gen/tables.h"
#include "data/repository/task_records.h"

#include <QHash>

#include <optional>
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
// those tasks and need not copy them.
struct TodayEntryPlaces {
    std::optional<std::size_t> task;
    std::optional<QString> key;
    std::vector<std::size_t> children;

    TodayEntry entryIn(const repo::TaskRecords& tasks) const;
    bool hasOpenIn(const repo::TaskRecords& tasks) const;
};

bool isTodayReference(const db::Task& task);

// Every task stands exactly once in the result: plain rows in order, references under the row of
// their project or, when it has none, in header-only groups after everything else.
std::vector<TodayEntry> groupTodayRefs(const repo::TaskRecords& tasks);
// The same over the tasks at the places shown, in that order.
std::vector<TodayEntryPlaces> groupTodayRefPlaces(const repo::TaskRecords& tasks,
                                                  const std::vector<std::size_t>& shown);

// From each referenced item's id (project task first, else list task) to its first reference.
QHash<QString, db::Task> todayRefsOf(const repo::TaskRecords& tasks);

} // namespace tavrik::ui
