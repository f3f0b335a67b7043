#pragma once

#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace tavrik::ui {

// One entry of a page's menu: the fixed value its choice carries and its label.
struct MenuEntry {
    QString value;
    QString text;
};

// A pop-up menu whose entries stand 48 pixels high, owned by the given widget.
QMenu* makeEntryMenu(QWidget* owner, const QString& objectName);

// One action per entry, in order; choosing it calls choose with the entry's value.
void addMenuEntries(QMenu* menu, const std::vector<MenuEntry>& entries,
                    const std::function<void(const QString&)>& choose);

} // namespace tavrik::ui
