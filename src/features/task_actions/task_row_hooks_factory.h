#pragma once

#include "features/tasks/task_row_hooks.h"

class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// What the task rows of a screen open: the editor, the task sheets, the targets of Today references
// and the window's media player. context is the screen the sheets and dialogs open over.
TaskRowHooks taskRowHooks(AppServices& appServices, QWidget* context);

} // namespace tavrik::ui
