#pragma once

#include "data/db/gen/tables.h"
#include "features/task_editor/task_editor_fields.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace tavrik::ui {

// One press of Save: the task and its repeating task as the editor opened them, the fields then and now.
// The rows are built against what is stored at the moment of writing, and a field the user left as it
// was keeps the stored value, so a change made elsewhere while the editor was open survives the save.
struct TaskSave {
    db::Task openedTask;
    std::optional<db::Task> openedSource;
    TaskEditorFields opened;
    TaskEditorFields edited;
    QDateTime now;

    // The instance first, then the repeating task when there is one; a single row without one.
    std::vector<db::Task> rows(const std::optional<db::Task>& storedTask,
                               const std::optional<db::Task>& storedSource) const;

private:
    db::Task editedTask(const db::Task& stored) const;
    void applyRepeat(db::Task& target, const db::Task& instance) const;
};

// The weekday (1 = Monday) that "Weekly" repeats on: the repeating task's own, else that of its date,
// else that of the instance's date, else that of today.
int weeklyWeekday(const db::Task& target, const db::Task& instance, const QDate& today);

} // namespace tavrik::ui
