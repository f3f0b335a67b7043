/*
 * Sorts, filters and rearranges project lists held in memory. Each function returns a new list and
 * leaves the caller's alone; nothing is stored here. Sorting and moving share one idea of what
 * counts as pinned.
 */
#include "features/project_tasks/projects_order.h"

#include <algorithm>

namespace tavrik::ui {

bool isPinned(const db::Project& project)
{
    return project.pinned.value_or(false);
}

// A project without a shared role counts as the user's own.
bool ownsProject(const db::Project& project)
{
    return !project.sharedRole || *project.sharedRole == u"owner";
}

Projects sortedProjects(Projects projects)
{
    std::stable_sort(projects.begin(), projects.end(), [](const db::Project& a, const db::Project& b) {
        if (isPinned(a) != isPinned(b))
            return isPinned(a);
        // A missing position counts as 0, so it sorts before 1 and ties with an explicit 0.
        if (a.position.value_or(0) != b.position.value_or(0))
            return a.position.value_or(0) < b.position.value_or(0);
        return a.createdAt < b.createdAt;
    });
    return projects;
}

Projects matchingProjects(const Projects& projects, const QString& query)
{
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty())
        return projects;
    Projects kept;
    for (const db::Project& project : projects) {
        if (project.name.toLower().contains(wanted) || project.description.toLower().contains(wanted))
            kept.push_back(project);
    }
    return kept;
}

Projects reorderedProjects(Projects projects, int from, int to)
{
    const int count = int(projects.size());
    if (from < 0 || from >= count)
        return projects;
    db::Project moved = projects[from];
    projects.erase(projects.begin() + from);
    // Removing the project shifts later slots down by one. Moving A in A B C D from 0 to 3 leaves
    // B C D, the target becomes 2, and the result is B C A D.
    if (from < to)
        --to;
    to = std::clamp(to, 0, count - 1);
    projects.insert(projects.begin() + to, moved);
    std::optional<bool> neighbour;
    if (to > 0)
        neighbour = isPinned(projects[to - 1]);
    else if (projects.size() > 1)
        neighbour = isPinned(projects[1]);
    // Position values are not renumbered; only the pinned flag may change.
    if (neighbour && *neighbour != isPinned(moved))
        projects[to] = moved.copyWith({.pinned = std::optional<bool>(*neighbour)});
    return projects;
}

} // namespace tavrik::ui
