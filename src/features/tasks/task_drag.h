#pragma once

#include "data/db/gen/tables.h"

#include <QMimeData>

#include <optional>

namespace tavrik::ui {

// The payload of dragging a task row: the task as it was when the drag began and the list it came from.
struct TaskDrag {
    db::Task task;
    QString sourceListId;
};

// Carries a TaskDrag inside this process; other programs see only the task's title.
class TaskDragMime final : public QMimeData {
    Q_OBJECT
public:
    static constexpr const char* format = "application/x-tavrik-task";

    explicit TaskDragMime(TaskDrag drag);
    const TaskDrag& drag() const { return m_drag; }

    // The payload of a drag, none when the data is not a task row's.
    static std::optional<TaskDrag> dragOf(const QMimeData* data);

private:
    TaskDrag m_drag;
};

} // namespace tavrik::ui
