/*
 * Answers whether a view is on the page in front by ruling out an inactive window, an open dialog
 * or popup and a bottom sheet, then asking the nearest router above the view.
 */
#include "features/home/page_on_top.h"

#include "core/routing/router.h"
#include "features/shared/bottom_sheet.h"

#include <QApplication>
#include <QWidget>

namespace tavrik::ui {

bool isPageOnTop(const QWidget* view)
{
    if (!view)
        return false;
    QWidget* window = view->window();
    if (!window->isVisible() || !window->isActiveWindow())
        return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    if (BottomSheet::openOver(window))
        return false;
    for (const QWidget* page = view; page; page = page->parentWidget()) {
        if (auto* router = qobject_cast<Router*>(page->parentWidget()))
            return router->currentPage() == page;
    }
    // A view that sits under no router has no page that could be covered, so it counts as on top.
    return true;
}

} // namespace tavrik::ui
