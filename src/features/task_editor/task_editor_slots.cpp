/*
 * Keeps the one application-wide set of editor slots in a function-local static, replaced whole by
 * the setter.
 */
#include "features/task_editor/task_editor_slots.h"

namespace tavrik::ui {

namespace {
TaskEditorSlots& installed()
{
    static TaskEditorSlots editorSlots;
    return editorSlots;
}
} // namespace

void setTaskEditorSlots(TaskEditorSlots editorSlots)
{
    installed() = std::move(editorSlots);
}

const TaskEditorSlots& taskEditorSlots()
{
    return installed();
}

} // namespace tavrik::ui
