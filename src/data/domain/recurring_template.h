#pragma once

#include "data/db/gen/tables.h"

namespace tavrik::domain {

// The row of a recurring task that carries its rule; each day's copy names it as its origin.
inline bool isRecurringTemplate(const db::Task& task)
{
    return task.isRecurring && (!task.originTaskId || task.originTaskId->isEmpty());
}

} // namespace tavrik::domain
