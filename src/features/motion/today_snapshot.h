#pragma once

#include "data/repository/task_digests.h"

#include <QSet>

#include <memory>
#include <vector>

namespace tavrik::ui {

// One list's live tasks' day states in the order they were stored, with the rowid of each.
struct ListDayStates {
    QString listId;
    std::vector<repo::TaskDayState> states;
    std::vector<qint64> rowids;
};

// Every live task's day state, grouped by list. A change makes the groups of the lists it touches anew
// and shares the others with the states it was made from: a tick in a large store copies one list, and
// two states that share a list's group need not compare it.
class TaskDayStates {
public:
    using Lists = std::vector<std::shared_ptr<const ListDayStates>>;

    TaskDayStates() = default;
    // From a whole read, in the order the tasks were stored.
    explicit TaskDayStates(repo::StoredDayStates stored);

    // Ordered by list id.
    const Lists& lists() const { return m_lists; }
    // None when the list has no live task.
    const ListDayStates* list(const QString& listId) const;
    std::size_t size() const { return m_size; }
    // The task stored last; there must be one.
    const repo::TaskDayState& back() const;
    // Whether these are the tasks of a whole read, in its order.
    bool operator==(const std::vector<repo::TaskDayState>& stored) const;

    // These states after a write to the changed tasks: `fresh` are those of them still live, as they are now.
    TaskDayStates withChanges(const QSet<QString>& changed, repo::StoredDayStates fresh) const;

private:
    Lists m_lists;
    std::size_t m_size = 0;
};

// What the celebration compares from one change of the tasks to the next: every live task's day state,
// and whether celebrations are on, read in the same job so that a completion meets the setting stored
// when it was made.
struct TodaySnapshot {
    TaskDayStates tasks;
    bool celebrationsEnabled = true;
};

} // namespace tavrik::ui
