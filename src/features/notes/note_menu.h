/*
 * Names the values that tie a menu entry to its action: noteMenuEntries puts one in each entry,
 * and NoteScreen::choose compares the chosen value with the same constants.
 */
#pragma once

#include "data/db/gen/tables.h"
#include "features/shared/entry_menu.h"

#include <QString>

#include <vector>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

namespace noteMenu {
// These texts are matched by equality in a chain of comparisons, so each must stay different from
// the others. A new value needs an entry in noteMenuEntries and a branch in NoteScreen::choose,
// which does nothing for a value it does not know.
inline const QString rename = QStringLiteral("rename");
inline const QString pin = QStringLiteral("pin");
inline const QString kind = QStringLiteral("kind");
inline const QString space = QStringLiteral("space");
inline const QString project = QStringLiteral("project");
inline const QString markdown = QStringLiteral("markdown");
inline const QString color = QStringLiteral("color");
inline const QString archive = QStringLiteral("archive");
inline const QString publicLink = QStringLiteral("publiclink");
inline const QString exportText = QStringLiteral("export");
inline const QString importText = QStringLiteral("import");
inline const QString remove = QStringLiteral("delete");
} // namespace noteMenu

using NoteMenuEntry = MenuEntry;

// The twelve entries of a note's menu, in order, labelled for the note as shown.
std::vector<NoteMenuEntry> noteMenuEntries(const db::Note& note, const AppLocalizations& l10n);

} // namespace tavrik::ui
