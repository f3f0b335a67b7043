/*
 * Each method turns a request from the page into one repository call, wrapped in a closure that
 * goes through AppServices::write, and hands the resulting future straight back. The closures copy
 * their arguments and the project id and do not capture the controller, so they do not depend on
 * how long it lives. Nothing here touches a widget; the sections redraw when their providers
 * report a change.
 */
#include "features/projects/project_screen_controller.h"

#include "core/app_services.h"
#include "data/repository/project_task_states.h"
#include "data/repository/repository.h"

#include <utility>

namespace tavrik::ui {

ProjectScreenController::ProjectScreenController(AppServices& appServices, QString projectId, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
    , m_projectId(std::move(projectId))
{
}

QFuture<void> ProjectScreenController::update(const db::Project& changed)
{
    return m_appServices.write([changed](repo::Repository& r) { return r.updateProject(changed); });
}

QFuture<void> ProjectScreenController::pauseUntil(const db::Project& project, const QDateTime& day)
{
    return m_appServices.write(
        [project, day](repo::Repository& r) { return r.pauseProjectUntil(project, day); });
}

QFuture<void> ProjectScreenController::deleteProject(const db::Project& project)
{
    return m_appServices.write([project](repo::Repository& r) { return r.deleteProject(project); });
}

QFuture<db::ProjectTask> ProjectScreenController::addTask(const QString& title)
{
    // The id is copied under a name of its own, because naming the member inside the closure would
    // capture this instead.
    return m_appServices.write(
        [id = m_projectId, title](repo::Repository& r) { return r.createProjectTask(id, title); });
}

QFuture<void> ProjectScreenController::toggleTask(const db::ProjectTask& task)
{
    return m_appServices.write([task](repo::Repository& r) { return r.toggleProjectTask(task); });
}

QFuture<void> ProjectScreenController::deleteTask(const db::ProjectTask& task)
{
    return m_appServices.write([task](repo::Repository& r) { return r.deleteProjectTask(task); });
}

QFuture<void> ProjectScreenController::linkList(const db::TaskList& list, bool main)
{
    return m_appServices.write([list, projectId = m_projectId, main](repo::Repository& r) {
        return r.setListProject(list, projectId, main);
    });
}

QFuture<void> ProjectScreenController::unlinkList(const db::TaskList& list)
{
    // The missing project id is what clears the link. The list's current project is not compared
    // with this controller's project first.
    return m_appServices.write([list](repo::Repository& r) { return r.setListProject(list, std::nullopt); });
}

QFuture<db::TaskList> ProjectScreenController::createList(const QString& name)
{
    return m_appServices.write([name, projectId = m_projectId](repo::Repository& r) {
        return r.createProjectList(name, projectId);
    });
}

QFuture<db::Note> ProjectScreenController::createNote(const QString& title, bool meeting)
{
    repo::NewNote options;
    options.projectId = m_projectId;
    // For a plain note the kind is left untouched, so NewNote's own default applies.
    if (meeting)
        options.kind = QStringLiteral("meeting");
    return m_appServices.write(
        [title, options](repo::Repository& r) { return r.createNote(title, options); });
}

// Static, so it works without a controller for the page; that is why services and project id are
// passed in. It goes through a free function on the repository's context, not a Repository method.
QFuture<void> ProjectScreenController::setTaskStatuses(AppServices& appServices, const QString& projectId,
                                                       const std::optional<QString>& statuses)
{
    return appServices.write([projectId, statuses](repo::Repository& r) {
        return repo::setTaskStatuses(r.context(), projectId, statuses);
    });
}

} // namespace tavrik::ui
