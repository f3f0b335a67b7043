#pragma once

#include "features/motion/today_snapshot.h"

#include <QDateTime>
#include <QStringList>

namespace tavrik::ui {

// Whether the task is on a list page on the day given as its midnight: dated that day or earlier, or
// undated and not a recurring template.
bool countsOn(const repo::TaskDayState& task, const QDateTime& day);

// The lists whose tasks for today are now all done while one of them was open for today in the previous
// states (as of their own time), in the order the current states first mention them: by their first task
// for today as stored. Deleting, moving away or adding done tasks never completes a list. A list whose
// group the two share is as it was and cannot have just been completed, so only the groups a change made
// anew are compared: after a whole read, all.
QStringList listsJustCompleted(const TaskDayStates& previous, const QDateTime& previousNow,
                               const TaskDayStates& current, const QDateTime& now);

} // namespace tavrik::ui
