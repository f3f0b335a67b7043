#pragma once

#include "data/db/gen/tables.h"

namespace tavrik::sql {
class Connection;
}

namespace tavrik::repo {

// A list's live tasks as its card on the home screen shows them.
struct ListCardTasks {
    QString listId;
    // Every live task of the list.
    int count = 0;
    // Its first live tasks, in the order they were stored.
    std::vector<db::Task> first;

    bool operator==(const ListCardTasks&) const = default;
};

// What decides whether a live task counts for a day and whether it is done, without the rest of its
// record: a store of many tasks is read whole on every change for this alone.
struct TaskDayState {
    QString id;
    QString listId;
    bool done = false;
    std::optional<QDateTime> scheduledDate;
    bool isRecurring = false;
    std::optional<QString> originTaskId;

    bool operator==(const TaskDayState&) const = default;
};

// Live tasks' day states, with the rowid of each: where it stands in the order the tasks were stored.
struct StoredDayStates {
    std::vector<TaskDayState> states;
    std::vector<qint64> rowids;
};

// Inside a job. Lists without live tasks are left out.
std::vector<ListCardTasks> readListCardTasks(sql::Connection& db, int firstCount);
// Every live task, in the order they were stored.
StoredDayStates readTaskDayStates(sql::Connection& db);
// The live tasks among the ids, in no particular order.
StoredDayStates readTaskDayStatesOf(sql::Connection& db, const QSet<QString>& ids);
// The projects that a live done task belongs to, each once.
std::vector<QString> readProjectsWithDoneTasks(sql::Connection& db);

} // namespace tavrik::repo
