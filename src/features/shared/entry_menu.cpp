/*
 * Creates a styled pop-up menu and fills it from a list of entries. The two steps are separate:
 * the caller makes the menu, then adds entries with a callback that receives the value of the
 * chosen one.
 */
#include "features/shared/entry_menu.h"

#include "core/theme/themed_look.h"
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
    // The border keeps the menu apart from the white cards it opens over.
    setThemedStyleSheet(menu, [](const AppPalette& colors) {
        return QStringLiteral("QMenu { border: 1px solid %1; padding: 4px 0; }"
                              " QMenu::item { min-height: %2px; padding: 0 20px 0 12px; }")
            .arg(colors.neutral400.name())
            .arg(menuItemHeight);
    });
    return menu;
}

// Appends to what the menu already holds. Each action keeps its own copy of the callback and the
// value, so the entries may be temporary, but anything the callback refers to must live as long as
// the menu can trigger it.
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
