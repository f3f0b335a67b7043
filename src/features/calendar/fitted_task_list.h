#pragma once

namespace tavrik::ui {

class TaskListView;

// Sizes the rows of a task list to their content, for a list that scrolls with the page around it
// rather than by itself; the height follows every change of the rows and of the width. Only the rows in
// the page's sight are measured at once.
void fitToRows(TaskListView* list);

} // namespace tavrik::ui
