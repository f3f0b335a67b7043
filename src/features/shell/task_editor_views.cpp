/*
 * Fills the task editor's slots with factories for views from other features, so the editor need
 * not include them.
 */
#include "features/shell/task_editor_views.h"

#include "features/media/media_image.h"
#include "features/task_editor/task_editor_slots.h"
#include "features/task_screen/task_side_panel.h"

namespace tavrik::ui {

void installTaskEditorViews()
{
    TaskEditorSlots editorSlots;
    editorSlots.media = [](AppServices& providers, const db::Task& task, QWidget* parent) -> QWidget* {
        // Null means no picture: the task must have the type "image" and also a media id, which is
        // dereferenced below.
        if (task.type != QLatin1String("image") || !task.mediaId)
            return nullptr;
        return new MediaImage(providers, *task.mediaId, 180, parent);
    };
    editorSlots.sidePanel = [](AppServices& providers, const db::Task& task, QWidget* parent) -> QWidget* {
        return new TaskSidePanel(providers, task.id, parent);
    };
    setTaskEditorSlots(std::move(editorSlots));
}

} // namespace tavrik::ui
