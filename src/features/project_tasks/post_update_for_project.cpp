/*
 * Looks a project up by id and opens its update dialog, reporting the end through one future. The
 * callbacks share the promise, and a missing project, a caller gone or hidden, a failed read and a
 * closed dialog each finish it, so waiting code goes on in those cases.
 */
#include "features/project_tasks/post_update_for_project.h"

#include "core/app_services.h"
#include "data/db/app_database.h"
#include "features/project_tasks/project_update_dialog.h"
#include "platform/continue_on.h"
#include "platform/sql/table.h"

#include <QPointer>
#include <QPromise>

namespace tavrik::ui {

QFuture<void> postUpdateForProject(QWidget* context, AppServices& appServices, const QString& projectId,
                                   bool openProjectButton)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The widget may be destroyed before the read answers; the guarded pointer is null by then.
    QPointer<QWidget> caller(context);
    auto read = appServices.databaseProvider.read().run(
        [projectId](sql::Connection& c) { return sql::selectById<db::ProjectsTable>(c, projectId); });
    const auto done = [promise] { promise->finish(); };
    continueOn(
        &appServices, read,
        [caller, &appServices, openProjectButton, done](const std::optional<db::Project>& project) {
            if (!project || !caller || !caller->isVisible()) {
                done();
                return;
            }
            showProjectUpdateDialog(caller, appServices, *project, openProjectButton).then([done] {
                done();
            });
        },
        [done](std::exception_ptr) { done(); });
    return promise->future();
}

} // namespace tavrik::ui
