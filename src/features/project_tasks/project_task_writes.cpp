/*
 * Wraps each project write as a job for AppServices::write and hands back the future of the
 * repository call made inside it.
 */
#include "features/project_tasks/project_task_writes.h"

#include "core/app_services.h"
#include "data/repository/repository.h"

namespace tavrik::ui {

QFuture<void> saveProjectTask(AppServices& appServices, const db::ProjectTask& row)
{
    // The row is captured by value, so the job never refers to the caller's object after this
    // function returns.
    return appServices.write([row](repo::Repository& r) { return r.updateProjectTask(row); });
}

QFuture<db::ProjectUpdate> postProjectUpdate(AppServices& appServices, const db::Project& project,
                                             const QString& body, const std::optional<QString>& mediaId)
{
    return appServices.write([project, body, mediaId](repo::Repository& r) {
        return r.postProjectUpdate(project, body, mediaId);
    });
}

} // namespace tavrik::ui
