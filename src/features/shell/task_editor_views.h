#pragma once

namespace tavrik::ui {

// Hands the task editor the views that other features own (its picture and its side panel of comments and
// activity).
void installTaskEditorViews();

} // namespace tavrik::ui
