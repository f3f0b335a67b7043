/*
 * Holds the sorted projects and the part of them that matches the search, and announces each
 * rebuild through changed(). A provider signal rebuilds both lists, a new query only the narrowed
 * one. Moves and pin changes go out as writes and leave the lists here alone until a provider
 * signals.
 */
#include "features/projects/projects_controller.h"

#include "core/app_services.h"
#include "data/repository/repository.h"

namespace tavrik::ui {

ProjectsController::ProjectsController(AppServices& appServices, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
{
    connect(&appServices.projectsProvider, &ProviderNotifier::changed, this, &ProjectsController::refresh);
    connect(&appServices.projectsWithDoneTasksProvider, &ProviderNotifier::changed, this,
            &ProjectsController::refresh);
    // This first changed() comes before an owner can connect to it, so the owner has to read the
    // state once by itself.
    refresh();
}

void ProjectsController::refresh()
{
    m_all = sortedProjects(valueOrEmpty(m_appServices.projectsProvider));
    m_shown = matchingProjects(m_all, m_query);
    m_updatedToday.clear();
    for (const QString& projectId : valueOrEmpty(m_appServices.projectsWithDoneTasksProvider))
        m_updatedToday.insert(projectId);
    emit changed();
}

void ProjectsController::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    m_shown = matchingProjects(m_all, m_query);
    emit changed();
}

void ProjectsController::moveProject(int from, int to)
{
    if (!canReorder())
        return;
    // Both positions count within the shown list, not the full one.
    const Projects reordered = reorderedProjects(m_shown, from, to);
    m_appServices.write([reordered](repo::Repository& r) { return r.reorderProjects(reordered); });
}

void ProjectsController::togglePin(const db::Project& project)
{
    const db::Project flipped = project.copyWith({.pinned = std::optional<bool>(!isPinned(project))});
    m_appServices.write([flipped](repo::Repository& r) { return r.updateProject(flipped); });
}

} // namespace tavrik::ui
