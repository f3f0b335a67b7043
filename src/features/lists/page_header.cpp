/*
 * Makes the title bar parts that item pages have in common: the name with its colour dot, the
 * sticky note button and the menu button. The caller passes in functions for the item's id and for
 * the menu, and these run at the click, not when the button is made.
 */
#include "features/lists/page_header.h"

#include "core/app_services.h"
#include "core/desktop_windows.h"
#include "core/direction/text_direction.h"
#include "features/lists/list_page_parts.h"
#include "features/shared/shell_icon_button.h"
#include "features/shared/title_bar.h"

#include <QHBoxLayout>
#include <QMenu>

namespace tavrik::ui {

namespace {

constexpr int colorDotSize = 10;

} // namespace

PageName addPageName(TitleBar* bar)
{
    auto* dot = new ListColorDot(colorDotSize, bar);
    bar->row()->addWidget(dot);
    auto* name = new BidiText(QString(), bar);
    name->setObjectName(QStringLiteral("titleBarTitle"));
    name->setMaxLines(1);
    // The name's own width is ignored, so a long name cannot force the bar wider; with the stretch
    // of 1 it gets what the other parts leave.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->row()->addWidget(name, 1);
    return {dot, name};
}

QToolButton* openAsStickyButton(QWidget* page, AppServices& appServices, const QString& kind,
                                std::function<QString()> itemId, QWidget* bar)
{
    auto* button = new ShellIconButton(QStringLiteral(":/assets/icons/sticky_note.svg"), bar);
    button->setObjectName(QStringLiteral("openAsSticky"));
    // The page is the connection's context, so the captured functions are not called after it is
    // gone. Without desktop windows the click does nothing.
    QObject::connect(button, &QToolButton::clicked, page, [&appServices, kind, itemId = std::move(itemId)] {
        if (DesktopWindows* desktop = appServices.desktopProvider.value())
            desktop->openSticky(kind, itemId());
    });
    return button;
}

QToolButton* pageMenuButton(QWidget* page, const QString& objectName, std::function<QMenu*()> buildMenu,
                            QWidget* bar)
{
    auto* button = new ShellIconButton(QStringLiteral(":/assets/icons/more_vert.svg"), bar);
    button->setObjectName(objectName);
    QObject::connect(button, &QToolButton::clicked, page, [page, button, buildMenu = std::move(buildMenu)] {
        QMenu* menu = buildMenu();
        // The menu deletes itself on closing, so buildMenu must return a new one each time; a menu
        // kept and returned again would already be gone.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu lines up with the button's trailing edge. Left to right, with a button 40 wide
        // and a menu 200 wide, it starts at 39 - 200 = -161 from the button's left, so it ends at
        // the button's right. Right to left it starts at the button's left edge.
        const bool rtl = page->layoutDirection() == Qt::RightToLeft;
        const QPoint corner = rtl ? button->rect().bottomLeft()
                                  : button->rect().bottomRight() - QPoint(menu->sizeHint().width(), 0);
        menu->popup(button->mapToGlobal(corner));
    });
    return button;
}

} // namespace tavrik::ui
