#pragma once

#include "data/repository/task_day_states.h"

#include <memory>

namespace tavrik::ui {

// What the celebration compares from one change of the tasks to the next: every live task's day state,
// and whether celebrations are on, read in the same job so that a completion meets the setting stored
// when it was made.
struct TodaySnapshot {
    repo::TaskDayStates tasks;
    bool celebrationsEnabled = true;
};

// The snapshot's day states, kept alive with it: for whoever follows them without the setting.
std::shared_ptr<const repo::TaskDayStates> taskStatesOf(std::shared_ptr<const TodaySnapshot> snapshot);

} // namespace tavrik::ui
