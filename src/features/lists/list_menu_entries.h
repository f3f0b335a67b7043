#pragma once

#include "data/db/gen/tables.h"
#include "features/shared/entry_menu.h"

#include <QString>

#include <vector>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// The values that the list menu's entries carry.
namespace listMenu {
inline const QString share = QStringLiteral("share");
inline const QString activity = QStringLiteral("activity");
inline const QString publicLink = QStringLiteral("publiclink");
inline const QString copyId = QStringLiteral("copyid");
inline const QString space = QStringLiteral("space");
inline const QString rename = QStringLiteral("rename");
inline const QString color = QStringLiteral("color");
inline const QString archive = QStringLiteral("archive");
inline const QString exportText = QStringLiteral("export");
inline const QString merge = QStringLiteral("merge");
inline const QString project = QStringLiteral("project");
inline const QString remove = QStringLiteral("delete");
} // namespace listMenu

using ListMenuEntry = MenuEntry;

// A list that the user may only read: shared with them as viewer.
bool isViewerList(const db::TaskList& list);

// The entries of a list's menu, in order, for the list as it is now: a viewer gets only those that leave
// the list unchanged, and sharing is offered only on the user's own lists.
std::vector<ListMenuEntry> listMenuEntries(const db::TaskList& list, const AppLocalizations& l10n);

} // namespace tavrik::ui
