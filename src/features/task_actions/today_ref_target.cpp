/*
 * Works out what a task row on Today points to and opens the right editor or list for it. A
 * project task is looked for among those already loaded and then in the database; a list task is
 * read from the database together with the role on its list. Deleted or missing targets fall back
 * to the editor of the row itself. Database paths continue on the AppServices object, where a
 * guarded pointer shows whether the opening widget still exists.
 */
#include "features/task_actions/today_ref_target.h"

#include "core/app_services.h"
#include "data/db/app_database.h"
#include "data/repository/write_access.h"
#include "features/project_tasks/project_task_editor.h"
#include "features/shared/master_detail.h"
#include "features/task_editor/edit_task_dialog.h"
#include "features/task_screen/task_side_panel.h"
#include "platform/sql/table.h"

#include <QPointer>

namespace tavrik::ui {

namespace {

// For paths that open nothing or do not wait: the caller's chain goes on at once.
QFuture<void> done()
{
    return QtFuture::makeReadyFuture();
}

// Takes a guarded pointer because it may run after a database read, when the widget can already be
// gone.
QFuture<void> editTask(const QPointer<QWidget>& context, AppServices& appServices, const QString& taskId)
{
    if (!context)
        return done();
    return showEditTaskDialog(context, appServices, taskId, makeTaskSidePanel);
}

QFuture<void> editProjectTask(const QPointer<QWidget>& context, AppServices& appServices,
                              const db::ProjectTask& projectTask)
{
    if (!context)
        return done();
    return showEditProjectTaskDialog(context, appServices, projectTask);
}

// Carries both answers out of a single database run, so the continuation needs no second read.
struct ListTask {
    db::Task task;
    // Its list was shared with the user as viewer.
    bool viewOnly = false;
};

std::optional<ListTask> listTaskOf(sql::Connection& db, const QString& id)
{
    const auto task = sql::selectById<db::TasksTable>(db, id);
    if (!task)
        return std::nullopt;
    // If the list's row is missing, the task counts as editable and not as view-only.
    const auto list = sql::selectById<db::TaskListsTable>(db, task->listId);
    return ListTask{*task, list && repo::isViewOnlyRole(list->sharedRole)};
}

} // namespace

QFuture<void> openTodayRefTarget(QWidget* context, AppServices& appServices, const db::Task& task)
{
    QPointer<QWidget> caller(context);
    AppServices* container = &appServices;
    // Checked before refTaskId, so a project task reference wins if both are set.
    if (task.refProjectTaskId) {
        const QString id = *task.refProjectTaskId;
        const auto& known = appServices.projectTaskByIdProvider.value();
        // The loaded project tasks spare a database read, and the editor opens within this call. A
        // copy is taken, so the entry may change in the provider afterwards.
        if (known.contains(id)) {
            const db::ProjectTask found = known.value(id);
            return found.deletedAt ? editTask(caller, appServices, task.id)
                                   : editProjectTask(caller, appServices, found);
        }
        return appServices.databaseProvider.read()
            .run([id](sql::Connection& db) { return sql::selectById<db::ProjectTasksTable>(db, id); })
            .then(&appServices,
                  [caller, container, task](const std::optional<db::ProjectTask>& found) {
                      // A deleted row can still be found in the table, so finding it is not
                      // enough; deletedAt has to be empty too.
                      if (found && !found->deletedAt)
                          return editProjectTask(caller, *container, *found);
                      // The continuation itself returns a future. The unwrap() below flattens the
                      // two, so the result finishes with the editor and not with the read.
                      return editTask(caller, *container, task.id);
                  })
            .unwrap();
    }
    if (task.refTaskId) {
        const QString id = *task.refTaskId;
        return appServices.databaseProvider.read()
            .run([id](sql::Connection& db) { return listTaskOf(db, id); })
            .then(&appServices,
                  [caller, container, task](const std::optional<ListTask>& target) {
                      if (!target || target->task.deletedAt)
                          return editTask(caller, *container, task.id);
                      // The editor would offer changes the list's owner does not allow; the list shows
                      // the task as it may be seen.
                      if (target->viewOnly) {
                          // The list opens without being waited for, so here the future completes
                          // straight away.
                          if (caller)
                              openDetail(caller, QStringLiteral("list"), target->task.listId);
                          return done();
                      }
                      return editTask(caller, *container, target->task.id);
                  })
            .unwrap();
    }
    return editTask(caller, appServices, task.id);
}

} // namespace tavrik::ui
