#pragma once

#include "data/db/gen/tables.h"

#include <functional>

class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// Views of other features that the task editor shows; each maker gives the view for the task, or null
// to show nothing there. Installed once by the application's start.
struct TaskEditorSlots {
    using Maker = std::function<QWidget*(AppServices& providers, const db::Task& task, QWidget* parent)>;
    // The task's picture (180 high), for tasks of type "image" with media.
    Maker media;
    // The task's comments and activity beside the form.
    Maker sidePanel;
};

void setTaskEditorSlots(TaskEditorSlots editorSlots);
const TaskEditorSlots& taskEditorSlots();

} // namespace tavrik::ui
