#include "features/projects/project_screen_controller.h"

#include "core/app_services.h"
#include "data/repository/project_task_states.h"
#include "data/repository/repository.h"

#include <utility>

namespace tavrik::ui {

ProjectScreenController::ProjectScreenController(AppServices& providers, QString projectId, QObject* parent)
    : QObject(parent)
    , m_providers(providers)
    , m_projectId(std::move(projectId))
{
}

QFuture<void> ProjectScreenController::update(const db::Project& changed)
{
    return m_providers.write([changed](repo::Repository& r) { return r.updateProject(changed); });
}

QFuture<void> ProjectScreenController::pauseUntil(const db::Project& project, const QDateTime& day)
{
    return m_providers.write(
        [project, day](repo::Repository& r) { return r.pauseProjectUntil(project, day); });
}

QFuture<void> ProjectScreenController::deleteProject(const db::Project& project)
{
    return m_providers.write([project](repo::Repository& r) { return r.deleteProject(project); });
}

QFuture<db::ProjectTask> ProjectScreenController::addTask(const QString& title)
{
    return m_providers.write(
        [id = m_projectId, title](repo::Repository& r) { return r.createProjectTask(id, title); });
}

QFuture<void> ProjectScreenController::toggleTask(const db::ProjectTask& task)
{
    return m_providers.write([task](repo::Repository& r) { return r.toggleProjectTask(task); });
}

QFuture<void> ProjectScreenController::deleteTask(const db::ProjectTask& task)
{
    return m_providers.write([task](repo::Repository& r) { return r.deleteProjectTask(task); });
}

QFuture<void> ProjectScreenController::linkList(const db::TaskList& list, bool main)
{
    return m_providers.write([list, projectId = m_projectId, main](repo::Repository& r) {
        return r.setListProject(list, projectId, main);
    });
}

QFuture<void> ProjectScreenController::unlinkList(const db::TaskList& list)
{
    return m_providers.write([list](repo::Repository& r) { return r.setListProject(list, std::nullopt); });
}

QFuture<db::TaskList> ProjectScreenController::createList(const QString& name)
{
    return m_providers.write([name, projectId = m_projectId](repo::Repository& r) {
        return r.createProjectList(name, projectId);
    });
}

QFuture<db::Note> ProjectScreenController::createNote(const QString& title, bool meeting)
{
    repo::NewNote options;
    options.projectId = m_projectId;
    if (meeting)
        options.kind = QStringLiteral("meeting");
    return m_providers.write([title, options](repo::Repository& r) { return r.createNote(title, options); });
}

QFuture<void> ProjectScreenController::setTaskStatuses(AppServices& providers, const QString& projectId,
                                                       const std::optional<QString>& statuses)
{
    return providers.write([projectId, statuses](repo::Repository& r) {
        return repo::setTaskStatuses(r.context(), projectId, statuses);
    });
}

} // namespace tavrik::ui
