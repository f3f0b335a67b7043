#pragma once

#include "data/db/gen/tables.h"

#include <QDateTime>
#include <QStringList>

#include <vector>

namespace tavrik::ui {

// One list's tasks that count for today, in the order given; they point into the tasks grouped.
struct ListTasks {
    QString listId;
    std::vector<const db::Task*> tasks;
};

// Whether the task is on a list page today: dated today or earlier, or undated and not a recurring
// template.
bool countsForToday(const db::Task& task, const QDateTime& now);

// The tasks that count for today grouped by list, lists in the order they are first met.
std::vector<ListTasks> tasksByList(const std::vector<db::Task>& tasks, const QDateTime& now);

// The lists whose tasks for today are now all done while one of them was open for today in the previous
// snapshot (as of its own time), in the order the new snapshot first mentions them. Deleting, moving
// away or adding done tasks never completes a list.
QStringList listsJustCompleted(const std::vector<db::Task>& previous, const QDateTime& previousNow,
                               const std::vector<db::Task>& current, const QDateTime& now);

} // namespace tavrik::ui
