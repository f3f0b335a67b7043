#pragma once

#include "data/repository/task_digests.h"

#include <vector>

namespace tavrik::ui {

// What the celebration compares from one change of the tasks to the next: every live task's day state,
// and whether celebrations are on, read in the same job so that a completion meets the setting stored
// when it was made.
struct TodaySnapshot {
    std::vector<repo::TaskDayState> tasks;
    bool celebrationsEnabled = true;
};

} // namespace tavrik::ui
