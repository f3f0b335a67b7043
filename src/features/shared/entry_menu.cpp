#include "features/shared/entry_menu.h"

#include "features/shared/button_text.h"

#include <QMenu>

namespace tavrik::ui {

namespace {

constexpr int menuItemHeight = 48;

} // namespace

QMenu* makeEntryMenu(QWidget* owner, const QString& objectName)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(objectName);
    menu->setStyleSheet(
        QStringLiteral("QMenu::item { min-height: %1px; padding: 0 20px 0 12px; }").arg(menuItemHeight - 16));
    return menu;
}

void addMenuEntries(QMenu* menu, const std::vector<MenuEntry>& entries,
                    const std::function<void(const QString&)>& choose)
{
    for (const MenuEntry& entry : entries) {
        QAction* action = menu->addAction(buttonText(entry.text));
        action->setData(entry.value);
        QObject::connect(action, &QAction::triggered, menu, [choose, value = entry.value] { choose(value); });
    }
}

} // namespace tavrik::ui
