#pragma once

#include "data/db/gen/tables.h"
#include "data/repository/task_day_states.h"

namespace tavrik::domain {

// The row of a recurring task that carries its rule; each day's copy names it as its origin.
inline bool isRecurringTemplate(const db::Task& task)
{
    return task.isRecurring && (!task.originTaskId || task.originTaskId->isEmpty());
}
inline bool isRecurringTemplate(const repo::DayState& task)
{
    return task.isRecurring && task.origin != repo::DayState::Origin::set;
}

} // namespace tavrik::domain
