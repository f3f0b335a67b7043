#include "features/project_tasks/project_task_writes.h"

#include "core/app_services.h"
#include "data/repository/repository.h"

namespace tavrik::ui {

QFuture<void> saveProjectTask(AppServices& providers, const db::ProjectTask& row)
{
    return providers.write([row](repo::Repository& r) { return r.updateProjectTask(row); });
}

QFuture<db::ProjectUpdate> postProjectUpdate(AppServices& providers, const db::Project& project,
                                             const QString& body, const std::optional<QString>& mediaId)
{
    return providers.write([project, body, mediaId](repo::Repository& r) {
        return r.postProjectUpdate(project, body, mediaId);
    });
}

} // namespace tavrik::ui
