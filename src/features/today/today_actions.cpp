#include "features/today/today_actions.h"

#include "features/shared/toast.h"
#include "features/project_tasks/project_task_editor.h"
#include "features/task_editor/edit_task_dialog.h"
#include "platform/sql/table.h"
#include "providers.h"

#include <QDebug>
#include <QPointer>

namespace tavrik::ui {

namespace {

QFuture<void> done()
{
    return QtFuture::makeReadyFuture();
}

QFuture<void> editTask(const QPointer<QWidget>& context, Providers& providers, const QString& taskId)
{
    if (!context)
        return done();
    return showEditTaskDialog(context, providers, taskId);
}

QFuture<void> editProjectTask(const QPointer<QWidget>& context, Providers& providers,
                              const db::ProjectTask& projectTask)
{
    if (!context)
        return done();
    return showEditProjectTaskDialog(context, providers, projectTask);
}

} // namespace

QFuture<void> toggleOnToday(QWidget* context, Providers& providers,
                            const std::optional<db::ProjectTask>& projectTask,
                            const std::optional<db::Task>& task)
{
    if (!projectTask && !task)
        return done();
    const QString itemId = projectTask ? projectTask->id : task->id;
    QPointer<QWidget> caller(context);
    Providers* container = &providers;
    return providers.repositoryProvider.read()
        .todayRefFor(itemId)
        .then(&providers,
              [caller, container, itemId, projectTask, task](const std::optional<db::Task>& reference) {
                  if (reference)
                      return container->write(
                          [itemId](repo::Repository& r) { return r.removeFromToday(itemId); });
                  return container
                      ->write([projectTask, task](repo::Repository& r) {
                          return projectTask ? r.putProjectTaskOnToday(*projectTask)
                                             : r.putListTaskOnToday(*task);
                      })
                      .then(container, [caller, container](const db::Task&) {
                          if (caller)
                              Toast::show(caller, container->localizationProvider.read().l10n().todayAdded(),
                                          {}, Toast::defaultDuration, &container->timers());
                      });
              })
        .unwrap()
        .onFailed(&providers, [](const std::exception& error) {
            qDebug().noquote() << "today: not changed:" << error.what();
        });
}

QFuture<void> openTodayRefTarget(QWidget* context, Providers& providers, const db::Task& task)
{
    QPointer<QWidget> caller(context);
    Providers* container = &providers;
    if (task.refProjectTaskId) {
        const QString id = *task.refProjectTaskId;
        const auto& known = providers.projectTaskByIdProvider.value();
        if (known.contains(id)) {
            const db::ProjectTask found = known.value(id);
            return found.deletedAt ? editTask(caller, providers, task.id)
                                   : editProjectTask(caller, providers, found);
        }
        return providers.databaseProvider.read()
            .run([id](sql::Connection& db) { return sql::selectById<db::ProjectTasksTable>(db, id); })
            .then(&providers,
                  [caller, container, task](const std::optional<db::ProjectTask>& found) {
                      if (found && !found->deletedAt)
                          return editProjectTask(caller, *container, *found);
                      return editTask(caller, *container, task.id);
                  })
            .unwrap();
    }
    if (task.refTaskId) {
        return providers.repositoryProvider.read()
            .getTask(*task.refTaskId)
            .then(&providers,
                  [caller, container, task](const std::optional<db::Task>& target) {
                      const bool live = target && !target->deletedAt;
                      return editTask(caller, *container, live ? target->id : task.id);
                  })
            .unwrap();
    }
    return editTask(caller, providers, task.id);
}

} // namespace tavrik::ui
