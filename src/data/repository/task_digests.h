#pragma once

#include "data/db/gen/tables.h"
#include "data/repository/task_day_states.h"

namespace tavrik::sql {
class Connection;
}

namespace tavrik::repo {

// A list's first live tasks, as its card on the home screen shows them.
struct ListCardTasks {
    QString listId;
    // In the order they were stored.
    std::vector<db::Task> first;

    bool operator==(const ListCardTasks&) const = default;
};

// Inside a job. The first live tasks of each of these lists that has any.
std::vector<ListCardTasks> readListCardTasks(sql::Connection& db, const QStringList& listIds, int firstCount);
// The lists of the tasks with these ids as they are stored now, deleted or not.
QSet<QString> readListsOf(sql::Connection& db, const QSet<QString>& taskIds);
// Every live task's day state.
TaskDayStates readTaskDayStates(sql::Connection& db);
// The tasks with these ids as they are stored, deleted or not; one no longer stored is left out.
std::vector<StoredDayState> readTaskDayStatesOf(sql::Connection& db, const QSet<QString>& ids);
// The projects that a live done task belongs to, each once.
std::vector<QString> readProjectsWithDoneTasks(sql::Connection& db);

} // namespace tavrik::repo
