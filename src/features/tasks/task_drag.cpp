/*
 * Keeps the dragged task in the mime object itself, so dragOf knows it by its class and never
 * parses the bytes.
 */
#include "features/tasks/task_drag.h"

namespace tavrik::ui {

TaskDragMime::TaskDragMime(TaskDrag drag)
    : m_drag(std::move(drag))
{
    setData(QString::fromLatin1(format), m_drag.task.id.toUtf8());
    setText(m_drag.task.title);
}

std::optional<TaskDrag> TaskDragMime::dragOf(const QMimeData* data)
{
    if (const auto* mime = qobject_cast<const TaskDragMime*>(data))
        return mime->drag();
    return std::nullopt;
}

} // namespace tavrik::ui
