#pragma once

#include "data/repository/task_day_states.h"

#include <QDateTime>
#include <QStringList>

namespace tavrik::ui {

// The lists whose tasks for today are now all done while one of them was open for today in the previous
// states (as of their own time), in the order the current states first mention them: by their first task
// for today as stored. Deleting, moving away or adding done tasks never completes a list. A task counts
// for a day as a list page shows it (repo::DayState::countsOn). Only the lists the two states do not share
// can have just been completed, and within those only the pieces they do not share are compared.
QStringList listsJustCompleted(const repo::TaskDayStates& previous, const QDateTime& previousNow,
                               const repo::TaskDayStates& current, const QDateTime& now);

} // namespace tavrik::ui
