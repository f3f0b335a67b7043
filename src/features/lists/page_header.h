#pragma once

#include <QString>

#include <functional>

class QMenu;
class QToolButton;
class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class BidiText;
class ListColorDot;
class TitleBar;

// The parts of the title bar that the list and the note pages share. Each is made in the bar where the
// page asks for it, so the page keeps its own order of keyboard focus, and acts for the page.

// The item's colour dot and its name on one line, which takes the bar's free width; both are added to
// the bar's row.
struct PageName {
    ListColorDot* dot;
    BidiText* name;
};
PageName addPageName(TitleBar* bar);

// Opens the page's item as a sticky note of that kind ("list" or "note").
QToolButton* openAsStickyButton(QWidget* page, AppServices& appServices, const QString& kind,
                                std::function<QString()> itemId, QWidget* bar);

// Pops the page's menu, built afresh at each click, down from the button's trailing end.
QToolButton* pageMenuButton(QWidget* page, const QString& objectName, std::function<QMenu*()> buildMenu,
                            QWidget* bar);

} // namespace tavrik::ui
