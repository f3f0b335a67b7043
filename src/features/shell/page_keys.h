#pragma once

#include <QString>
#include <Qt>

#include <optional>

namespace tavrik::ui {

class Localization;
class Router;

// What a key that no widget of the window took does to the page pushed over the frame.
enum class PageKey { back, search, focusAddRow, refresh, settings, help };

// The key's effect on a page of that route pattern: Escape and Alt+Left go back like the page's back
// arrow, Ctrl+F on a note or meeting page searches, Ctrl+N on a list page goes to its add row and F5
// there syncs, Ctrl+, opens the settings from every page but their own, and F1 shows the help everywhere.
std::optional<PageKey> pageKeyFor(const QString& pattern, int key, Qt::KeyboardModifiers modifiers);

// Acts on a key left over by the window's widgets; true when it did something. Nothing happens while
// the frame itself is on top or a sheet lies over the window.
bool handlePageKey(Router& router, Localization& localization, int key, Qt::KeyboardModifiers modifiers);

} // namespace tavrik::ui
