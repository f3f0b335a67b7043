#pragma once

namespace tavrik::ui {

// Hands the task editor the views that other features own (its picture, for now).
void installTaskEditorViews();

} // namespace tavrik::ui
