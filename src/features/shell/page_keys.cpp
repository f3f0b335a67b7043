/*
 * Turns a key press into an action on the page the router shows. pageKeyFor only decides, from the
 * route's pattern, the key and the modifiers held; handlePageKey first checks that there is a page
 * to act on and no sheet over it, then asks pageKeyFor and carries the answer out. The returned
 * bool tells the caller whether the key was used.
 */
#include "features/shell/page_keys.h"

#include "core/routing/router.h"
#include "features/app_menu/help_dialog.h"
#include "features/lists/list_screen.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/master_detail.h"
#include "features/shared/refresh_button.h"

namespace tavrik::ui {

std::optional<PageKey> pageKeyFor(const QString& pattern, int key, Qt::KeyboardModifiers modifiers)
{
    // Other flags, such as the keypad one, are dropped, so Alt+Left on the numeric keypad still
    // matches. The comparisons below are exact: F5 refreshes a list, while Ctrl+F5 gives nothing.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    if (key == Qt::Key_Escape && held == Qt::NoModifier)
        return PageKey::back;
    if (key == Qt::Key_Left && held == Qt::AltModifier)
        return PageKey::back;
    if (key == Qt::Key_F && held == Qt::ControlModifier &&
        (pattern == u"/note/:id" || pattern == u"/meeting/:id"))
        return PageKey::search;
    if (key == Qt::Key_N && held == Qt::ControlModifier && pattern == u"/list/:id")
        return PageKey::focusAddRow;
    if (key == Qt::Key_F5 && held == Qt::NoModifier && pattern == u"/list/:id")
        return PageKey::refresh;
    // Left out on the settings page, which would otherwise be pushed on top of itself.
    if (key == Qt::Key_Comma && held == Qt::ControlModifier && pattern != u"/settings")
        return PageKey::settings;
    if (key == Qt::Key_F1 && held == Qt::NoModifier)
        return PageKey::help;
    return std::nullopt;
}

bool handlePageKey(Router& router, Localization& localization, int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* page = router.currentPage();
    if (!page || !router.canPop() || BottomSheet::openOver(&router))
        return false;
    const auto effect = pageKeyFor(router.stack().constLast().pattern, key, modifiers);
    if (!effect)
        return false;
    switch (*effect) {
    case PageKey::back:
        closeDetail(page);
        break;
    case PageKey::search:
        router.push(QStringLiteral("/search"));
        break;
    case PageKey::focusAddRow:
        // A page of another type leaves the key without effect, yet the key still counts as used.
        if (auto* list = qobject_cast<ListScreen*>(page))
            list->focusAddRow();
        break;
    case PageKey::refresh:
        if (auto* list = qobject_cast<ListScreen*>(page))
            list->refreshButton()->refresh();
        break;
    case PageKey::settings:
        router.push(QStringLiteral("/settings"));
        break;
    case PageKey::help:
        showHelpDialog(page->window(), localization);
        break;
    }
    return true;
}

} // namespace tavrik::ui
