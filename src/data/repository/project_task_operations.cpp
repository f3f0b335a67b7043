/*
 * Stores project tasks, posted project updates and the daily item that an ongoing project has in
 * the main list of its space. Changes to an existing project task end in storeProjectTask, which
 * writes and queues the row, touches the project and carries title and done state over to the
 * Today references; creating and deleting have their own steps. The daily items are ordinary task
 * rows whose ids follow from project and day, so they are written locally and not queued.
 * ProjectOperations calls ensureProjectItem and retireProjectItems when a project changes, and
 * postProjectUpdate ticks the day's items off.
 */
#include "data/repository/project_task_operations.h"

#include "data/repository/payloads.h"
#include "data/repository/repository_core.h"
#include "data/repository/today_references.h"
#include "platform/uuid.h"

namespace tavrik::repo {
namespace {

// Used when a project task moves to a main list and no earlier task row exists to supply a colour.
const QString fallbackMainListColor = QStringLiteral("#3563e9");

// Stores a changed project task, queues it, touches its project and brings its Today references in line.
void storeProjectTask(RepositoryContext& context, sql::Connection& db, const db::ProjectTask& row,
                      const QDateTime& now)
{
    RepositoryContext::replaceRow<db::ProjectTasksTable>(db, row);
    RepositoryContext::enqueue(db, entity::projectTask, row.id, op::upsert, projectTaskData(row), now);
    context.touchProject(db, row.projectId);
    // Whether the references show as done depends on doneDate alone, not on the status text.
    // Callers must have brought the two in line before they pass the row.
    TodayReferences::mirrorTargetToRefs(context, db, row.id, row.doneDate.has_value(), row.title);
}

} // namespace

ProjectTaskOperations::ProjectTaskOperations(std::shared_ptr<RepositoryContext> context)
    : m_context(std::move(context))
{
}

// A version 5 UUID is computed from its inputs, so every device arrives at the same id for the
// same project and day, and a new day gives a new id. Changing the inputs or the date format would
// make devices disagree and existing items impossible to find.
QString ProjectTaskOperations::projectItemId(const QString& projectId, const QDateTime& day)
{
    return uuidV5(projectId, isoDate(day));
}

QFuture<db::ProjectTask> ProjectTaskOperations::createProjectTask(const QString& projectId,
                                                                  const QString& title)
{
    return m_context->write([projectId, title](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        const db::ProjectTask projectTask{
            .id = newUuidV4(),
            .createdAt = now,
            .updatedAt = now,
            .projectId = projectId,
            .title = title,
            .position = RepositoryContext::nextOrd(db),
        };
        sql::insert<db::ProjectTasksTable>(db, projectTask);
        RepositoryContext::enqueue(db, entity::projectTask, projectTask.id, op::upsert,
                                   projectTaskData(projectTask), now);
        // No Today references are brought in line here, since nothing can refer to an id that was
        // made a moment ago.
        context.touchProject(db, projectId);
        return projectTask;
    });
}

// Apart from the update time, the caller's copy replaces the whole stored row, so it should be
// recent.
void ProjectTaskOperations::updateProjectTask(RepositoryContext& context, sql::Connection& db,
                                              const db::ProjectTask& projectTask)
{
    // A copy taken before the task was deleted elsewhere must not bring it back.
    const std::optional<db::ProjectTask> stored = sql::selectById<db::ProjectTasksTable>(db, projectTask.id);
    // The check comes before the first write, so a refused update leaves nothing stored or queued.
    if (!stored || stored->deletedAt)
        throw RepositoryError(QStringLiteral("project task %1 is no longer stored").arg(projectTask.id));
    const QDateTime now = context.now();
    storeProjectTask(context, db, projectTask.copyWith({.updatedAt = now}), now);
}

QFuture<void> ProjectTaskOperations::updateProjectTask(const db::ProjectTask& projectTask)
{
    return m_context->write([projectTask](RepositoryContext& context, sql::Connection& db) {
        updateProjectTask(context, db, projectTask);
    });
}

QFuture<void> ProjectTaskOperations::toggleProjectTask(const db::ProjectTask& projectTask)
{
    return m_context->write([projectTask](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        const QStringList states = RepositoryContext::statesOf(db, projectTask.projectId);
        // The direction comes from the caller's copy, not from the store: the toggle reverses what
        // the caller saw, even if the stored row has changed since.
        const bool done = !projectTask.doneDate;
        db::ProjectTask row = RepositoryContext::storedOr<db::ProjectTasksTable>(db, projectTask)
                                  .copyWith({
                                      .updatedAt = now,
                                      .doneDate = done ? std::optional(dateOnly(now)) : std::nullopt,
                                  });
        if (!states.isEmpty())
            row = row.copyWith({.status = done ? states.last() : states.first()});
        storeProjectTask(context, db, row, now);
    });
}

QFuture<void> ProjectTaskOperations::setProjectTaskStatus(const db::ProjectTask& projectTask,
                                                          const QString& status)
{
    return m_context->write([projectTask, status](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        const QStringList states = RepositoryContext::statesOf(db, projectTask.projectId);
        // Only the last state means done. Any other status clears the completion day, and so does
        // every status when the project has no states. A task completed on 3 May and set to the
        // last state again on 5 May keeps 3 May.
        const bool done = !states.isEmpty() && status == states.last();
        // A task already done keeps the day it was completed.
        const std::optional<QDateTime> doneDate =
            done ? std::optional(projectTask.doneDate.value_or(dateOnly(now))) : std::nullopt;
        storeProjectTask(context, db,
                         RepositoryContext::storedOr<db::ProjectTasksTable>(db, projectTask)
                             .copyWith({.updatedAt = now, .doneDate = doneDate, .status = status}),
                         now);
    });
}

QFuture<void> ProjectTaskOperations::setProjectTaskPriority(const db::ProjectTask& projectTask,
                                                            qint64 priority)
{
    return m_context->write([projectTask, priority](RepositoryContext& context, sql::Connection& db) {
        // Goes through updateProjectTask for its check, so setting the priority of a deleted task
        // throws instead of bringing the task back.
        updateProjectTask(context, db,
                          RepositoryContext::storedOr<db::ProjectTasksTable>(db, projectTask)
                              .copyWith({.priority = priority}));
    });
}

// Marks rows as deleted and keeps them in the table. The static form lets moveProjectTaskToList
// delete within its own job.
void ProjectTaskOperations::deleteProjectTask(RepositoryContext& context, sql::Connection& db,
                                              const db::ProjectTask& projectTask)
{
    const QDateTime now = context.now();
    RepositoryContext::updateRow<db::ProjectTasksTable>(db, projectTask,
                                                        {.updatedAt = now, .deletedAt = now});
    // Only sub-tasks that are still live get the time stamp; those deleted earlier keep their own.
    // No separate change is queued for them here.
    sql::update<db::SubTasksTable>(db, db::SubTasksCompanion{.deletedAt = now},
                                   QStringLiteral("task_id = ? AND deleted_at IS NULL"), {projectTask.id});
    RepositoryContext::enqueueDelete(db, entity::projectTask, projectTask.id, now);
    // Today references to this id would otherwise go on pointing at a deleted task.
    TodayReferences::retireRefsOf(context, db, projectTask.id);
}

QFuture<void> ProjectTaskOperations::deleteProjectTask(const db::ProjectTask& projectTask)
{
    return m_context->write([projectTask](RepositoryContext& context, sql::Connection& db) {
        deleteProjectTask(context, db, projectTask);
    });
}

// Turns a project task into a list task with the same id, then deletes the project task, all in
// one job. What a project task does not hold, such as type, transcript, media and assignees, is
// taken from the old task row if there is one.
QFuture<void> ProjectTaskOperations::moveProjectTaskToList(const db::ProjectTask& projectTask,
                                                           const db::TaskList& list)
{
    return m_context->write([projectTask, list](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        // The row left behind when this task once moved from a list into the project.
        const std::optional<db::Task> old = RepositoryCore::getTask(db, projectTask.id);
        const qint64 position = context.nextTaskPosition(db, list.id);
        QString color = list.color;
        // A main list does not lend its colour to the task: the old row's colour is used, or the
        // fallback. In any other list the task takes the list's colour.
        if (list.isMain)
            color = old ? old->color : fallbackMainListColor;
        // Only a main list gives the task a date, which is today. The priority is the project
        // task's own, else the old row's, else 0. The description follows the same order but may
        // end up missing.
        const db::Task task{
            .id = projectTask.id,
            .createdAt = now,
            .updatedAt = now,
            .listId = list.id,
            .title = projectTask.title,
            .type = old ? old->type : QStringLiteral("text"),
            .transcript = old ? old->transcript : QString(),
            .done = projectTask.doneDate.has_value(),
            .doneAt = projectTask.doneDate,
            .scheduledDate = list.isMain ? std::optional(dateOnly(now)) : std::nullopt,
            .isRecurring = false,
            .recurrence = QStringLiteral("none"),
            .mediaId = old ? old->mediaId : std::nullopt,
            .position = position,
            .color = color,
            .tagIds = old ? old->tagIds : QStringLiteral("[]"),
            .priority = projectTask.priority.value_or(old ? old->priority : 0),
            .assignee = old ? old->assignee : std::nullopt,
            .assignees = old ? old->assignees : std::nullopt,
            .description =
                projectTask.description ? projectTask.description : (old ? old->description : std::nullopt),
        };
        // The id may already be taken by the row left from the earlier move, so a plain insert
        // would fail on the key.
        sql::insertOrReplace<db::TasksTable>(db, task);
        Json payload = taskData(task);
        // The explicit null tells the receiver that the task is live, in case an earlier deletion
        // under the same id is still recorded there.
        payload["deleted_at"] = nullptr;
        RepositoryContext::enqueue(db, entity::task, task.id, op::upsert, payload, now);
        deleteProjectTask(context, db, projectTask);
        RepositoryContext::touchList(db, list.id, now);
    });
}

std::unique_ptr<sql::LiveQuery<ProjectTaskOperations::ProjectTasks>>
ProjectTaskOperations::watchProjectTasks(const QString& projectId)
{
    return sql::watchRows<db::ProjectTasksTable>(
        m_context->store(), {.where = QStringLiteral("deleted_at IS NULL AND project_id = ?"),
                             .args = {projectId},
                             .orderBy = {{QStringLiteral("position")}, {QStringLiteral("created_at")}}});
}

std::unique_ptr<sql::LiveQuery<ProjectTaskOperations::ProjectTasks>>
ProjectTaskOperations::watchAllProjectTasks()
{
    return sql::watchRows<db::ProjectTasksTable>(
        m_context->store(), {.where = QStringLiteral("deleted_at IS NULL"),
                             .orderBy = {{QStringLiteral("position")}, {QStringLiteral("created_at")}}});
}

// Stores and queues the update, then closes the project's open items for today. The items are not
// queued, the update is.
QFuture<db::ProjectUpdate> ProjectTaskOperations::postProjectUpdate(const db::Project& project,
                                                                    const QString& body,
                                                                    const std::optional<QString>& mediaId)
{
    return m_context->write([project, body, mediaId](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        const db::ProjectUpdate update{
            .id = newUuidV4(),
            .createdAt = now,
            .updatedAt = now,
            .projectId = project.id,
            .body = body,
            .mediaId = mediaId,
        };
        sql::insert<db::ProjectUpdatesTable>(db, update);
        RepositoryContext::enqueue(db, entity::projectUpdate, update.id, op::upsert, payloadOf(update), now);
        context.touchProject(db, project.id);

        // Today's open items of the project are done now that an update is posted; every device
        // derives the same, so nothing is queued.
        const QDateTime today = dateOnly(now);
        // Makes sure that today's item exists, so that there is something to tick off even when
        // none was created earlier in the day. For a project that is not ongoing this yields
        // nothing, but the query below still finds open items dated today.
        const std::optional<db::Task> item = ensureProjectItem(context, db, project, today);
        std::vector<db::Task> open = sql::select<db::TasksTable>(
            db,
            QStringLiteral("WHERE deleted_at IS NULL AND project_id = ? AND scheduled_date = ? AND done = 0"),
            {project.id, sql::toValue(today)});
        // The item is usually in the query's result already, and removing it first avoids writing
        // it twice. It is added back because the query misses it when its id belongs to today but
        // its scheduled date was changed.
        if (item && !item->done) {
            std::erase_if(open, [&](const db::Task& task) { return task.id == item->id; });
            open.push_back(*item);
        }
        for (const db::Task& task : open)
            sql::replace<db::TasksTable>(db, task.copyWith({.updatedAt = now, .done = true, .doneAt = now}));
        return update;
    });
}

std::unique_ptr<sql::LiveQuery<std::vector<db::ProjectUpdate>>>
ProjectTaskOperations::watchProjectUpdates(const QString& projectId)
{
    // The true asks for descending order, so the newest update comes first.
    return sql::watchRows<db::ProjectUpdatesTable>(
        m_context->store(), {.where = QStringLiteral("deleted_at IS NULL AND project_id = ?"),
                             .args = {projectId},
                             .orderBy = {{QStringLiteral("created_at"), true}}});
}

// Returns the project's item for the day, creating or reviving it if needed. Returns nothing when
// the project is deleted or not ongoing, or when its space has no main list. Repeated calls are
// harmless: the lookup by id comes first, then the one by date, and only then the insert.
std::optional<db::Task> ProjectTaskOperations::ensureProjectItem(RepositoryContext& context,
                                                                 sql::Connection& db,
                                                                 const db::Project& project,
                                                                 const QDateTime& today)
{
    if (project.status != projectState::ongoing || project.deletedAt)
        return std::nullopt;
    const std::optional<db::TaskList> main = RepositoryCore::mainListFor(db, project.space);
    if (!main)
        return std::nullopt;
    // Id, date query and stored date all use this day, so calls at 09:00 and 18:00 lead to the
    // same item.
    const QDateTime day = dateOnly(today);
    const QString id = projectItemId(project.id, day);

    if (const std::optional<db::Task> existing = RepositoryCore::getTask(db, id)) {
        // A live item is returned as it is, done or not. Its title is not refreshed, so it keeps
        // the project name from when it was created.
        if (!existing->deletedAt)
            return existing;
        // The deleted row still holds the id, so it is reused instead of inserting a second one. A
        // project paused at noon and resumed that afternoon gets its item back this way, open
        // again even if it had been done.
        const db::Task revived = existing->copyWith(
            {.deletedAt = db::cleared<QDateTime>(), .done = false, .doneAt = db::cleared<QDateTime>()});
        sql::replace<db::TasksTable>(db, revived);
        return revived;
    }
    // Another live task of the project dated to this day, such as an item rescheduled from the day
    // before, takes the place of a new one. This keeps the project from getting a second entry for
    // the day.
    if (auto dated = sql::selectOne<db::TasksTable>(
            db, QStringLiteral("WHERE deleted_at IS NULL AND project_id = ? AND scheduled_date = ? LIMIT 1"),
            {project.id, sql::toValue(day)}))
        return dated;

    const QDateTime now = context.now();
    const db::Task item{
        .id = id,
        .createdAt = now,
        .updatedAt = now,
        .listId = main->id,
        .title = QStringLiteral("Update — ") + project.name,
        .type = QStringLiteral("text"),
        .done = false,
        .scheduledDate = day,
        .isRecurring = false,
        .recurrence = QStringLiteral("none"),
        .projectId = project.id,
        .position = 0,
        .color = project.color,
        .tagIds = QStringLiteral("[]"),
        .priority = 0,
    };
    // Written without queueing, as other devices work out the same id and create the item
    // themselves. The insert cannot meet an existing row, because the lookup by id above would
    // have returned it.
    sql::insert<db::TasksTable>(db, item);
    return item;
}

QFuture<std::optional<db::Task>> ProjectTaskOperations::ensureProjectItem(const db::Project& project,
                                                                          const QDateTime& today)
{
    return m_context->write([project, today](RepositoryContext& context, sql::Connection& db) {
        return ensureProjectItem(context, db, project, today);
    });
}

// Marks the project's tasks as deleted in the local table without queueing anything. updateProject
// passes false, so finished items survive a pause; deleteProject passes true.
void ProjectTaskOperations::retireProjectItems(RepositoryContext& context, sql::Connection& db,
                                               const QString& projectId, bool includeDone)
{
    const QString openOnly = includeDone ? QString() : QStringLiteral(" AND done = 0");
    // There is no condition on the date, so open items from earlier days are retired along with
    // today's. Rows deleted before keep their original deletion time.
    sql::update<db::TasksTable>(db, db::TasksCompanion{.deletedAt = context.now()},
                                QStringLiteral("project_id = ? AND deleted_at IS NULL") + openOnly,
                                {projectId});
}

} // namespace tavrik::repo
