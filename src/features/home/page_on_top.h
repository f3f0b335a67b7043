#pragma once

class QWidget;

namespace tavrik::ui {

// Whether the view is on the page the user sees: its window is the active one, no dialog, menu or
// bottom sheet lies over that window, and no page was pushed above the page that holds the view.
// Tabs kept alive behind the shown tab still count as on top.
bool isPageOnTop(const QWidget* view);

} // namespace tavrik::ui
