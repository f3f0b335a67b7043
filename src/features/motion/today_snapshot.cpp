/*
 * Shares a snapshot's ownership through a pointer to its day states.
 */
#include "features/motion/today_snapshot.h"

namespace tavrik::ui {

std::shared_ptr<const repo::TaskDayStates> taskStatesOf(std::shared_ptr<const TodaySnapshot> snapshot)
{
    if (!snapshot)
        return nullptr;
    // Taken before the move below empties snapshot.
    const repo::TaskDayStates* tasks = &snapshot->tasks;
    return std::shared_ptr<const repo::TaskDayStates>(std::move(snapshot), tasks);
}

} // namespace tavrik::ui
