/*
 * Cancels what is open in three passes: pop-ups first, then visible dialogs from the last found to
 * the first, then a bottom sheet over the window.
 */
#include "features/auth/window_overlays.h"

#include "features/shared/bottom_sheet.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace tavrik::ui {

void closeOverlaysOf(QWidget* window, const QWidget* keep)
{
    while (QWidget* popup = QApplication::activePopupWidget()) {
        // A pop-up that refuses to close stays active, so without this exit the loop would never
        // end.
        if (!popup->close())
            break;
    }
    QList<QPointer<QDialog>> open;
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
        if (dialog->isVisible() && !(keep && keep->isAncestorOf(dialog)))
            open << dialog;
    }
    // Dialogs without a parent are not among the window's children and need a search of their own.
    for (QWidget* topLevel : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(topLevel);
        if (dialog && !dialog->parentWidget() && dialog->isVisible())
            open << dialog;
    }
    // Innermost first: a dialog that opened another one ends after it. Rejecting one may delete others.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (*it)
            (*it)->reject();
    }
    if (BottomSheet* sheet = BottomSheet::openOver(window))
        sheet->closeSheet();
}

} // namespace tavrik::ui
