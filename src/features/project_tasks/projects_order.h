#pragma once

#include "data/db/gen/tables.h"

#include <vector>

namespace tavrik::ui {

using Projects = std::vector<db::Project>;

// Pinned first, then the user's order, then the oldest first.
Projects sortedProjects(Projects projects);
// The projects whose name or description holds the query, trimmed and in any case; all for an empty
// query.
Projects matchingProjects(const Projects& projects, const QString& query);
// The list after moving the project at from to the slot before `to` (as a list view reports a drop);
// the moved project takes the pinned state of its new neighbour above, or below when it lands on top.
Projects reorderedProjects(Projects projects, int from, int to);
bool isPinned(const db::Project& project);
// Whether the user may pin and order the project: it is the user's own or the user owns it.
bool ownsProject(const db::Project& project);

} // namespace tavrik::ui
