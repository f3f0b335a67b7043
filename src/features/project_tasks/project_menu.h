#pragma once

#include "data/db/gen/tables.h"

#include <QString>

#include <vector>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

struct ProjectMenuEntry {
    QString key;
    QString text;
};

// Whether the project is shared with the user to read only: nothing of it may be changed.
bool isViewerOf(const db::Project& project);

// The project menu's entries in order. A viewer gets only those that change nothing on the project.
std::vector<ProjectMenuEntry> projectMenuEntries(const db::Project& project, const AppLocalizations& l10n);

// The project as the menu entry leaves it, for the entries that only change a field; none for the others.
std::optional<db::Project> projectAfter(const db::Project& project, const QString& key);

} // namespace tavrik::ui
