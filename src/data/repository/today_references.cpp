/*
 * Puts tasks and project tasks on Today as references: rows of the tasks table in a main list that
 * hold the target's id and a copy of its title and done state. afterTaskWrite keeps both sides
 * equal: a target's new title or done state goes to its references, and a reference's done state
 * goes to its target and from there to the target's other references. Each mirroring step skips
 * rows that already agree, so nothing is stored or queued for them. The static functions work on
 * the connection of a running job; those returning a future start a job around them.
 */
#include "data/repository/today_references.h"

#include "data/repository/payloads.h"
#include "data/repository/repository_core.h"
#include "data/repository/task_operations.h"
#include "data/repository/write_access.h"
#include "platform/uuid.h"

namespace tavrik::repo {
namespace {

// An empty id counts as no reference, just like a missing one.
bool hasId(const std::optional<QString>& id)
{
    return id && !id->isEmpty();
}

// Both columns are compared with the same id, so a caller need not know which kind of target it
// has, but must bind the id twice. The parentheses hold the OR together when further conditions
// are joined with AND.
const QString refsOf = QStringLiteral("(ref_project_task_id = ? OR ref_task_id = ?) AND deleted_at IS NULL");

// The references that follow their target's changes: one in a list shared to view only (another's Today
// list) is theirs, and stays as it is.
const QString& followingRefsOf()
{
    static const QString condition = refsOf + QStringLiteral(" AND ") + inWritableList();
    return condition;
}

// The main list of the space, else that of the active space.
db::TaskList mainListForTarget(RepositoryContext& context, sql::Connection& db, const QString& space)
{
    // When neither space has a main list the exception ends the job, since a reference cannot be
    // stored without a list.
    if (auto list = RepositoryCore::mainListFor(db, space))
        return *list;
    if (auto list = RepositoryCore::mainList(context, db))
        return *list;
    throw RepositoryError(QStringLiteral("no main list"));
}

} // namespace

TodayReferences::TodayReferences(std::shared_ptr<RepositoryContext> context)
    : m_context(std::move(context))
{
}

std::unique_ptr<sql::LiveQuery<QSet<QString>>> TodayReferences::watchViewOnlyRefs()
{
    // The conditions stand inside the subqueries, so they judge the list or project of the target,
    // not the list that holds the reference.
    static const QString query =
        QStringLiteral("SELECT id FROM tasks WHERE deleted_at IS NULL AND ("
                       "ref_task_id IN (SELECT id FROM tasks WHERE NOT (%1)) OR "
                       "ref_project_task_id IN (SELECT id FROM project_tasks WHERE %2))")
            .arg(inWritableList(), inViewOnlyProject());
    // All four tables are watched because the answer can change without a write to the reference:
    // when its target moves, or when the role of a list or project changes.
    return m_context->store().watch<QSet<QString>>({QStringLiteral("tasks"), QStringLiteral("task_lists"),
                                                    QStringLiteral("project_tasks"),
                                                    QStringLiteral("projects")},
                                                   [](sql::Connection& db) {
                                                       QSet<QString> ids;
                                                       for (const sql::Row& row : db.select(query))
                                                           ids.insert(row.text(0));
                                                       return ids;
                                                   });
}

bool TodayReferences::isReference(const db::Task& task)
{
    return hasId(task.refTaskId) || hasId(task.refProjectTaskId);
}

// Done references count too. Without an ordering, which row comes back is open if a target has
// several live ones.
std::optional<db::Task> TodayReferences::todayRefFor(sql::Connection& db, const QString& targetId)
{
    return sql::selectOne<db::TasksTable>(db, QStringLiteral("WHERE %1 LIMIT 1").arg(refsOf),
                                          {targetId, targetId});
}

// Putting the same task on Today again returns the reference it already has and writes nothing.
// That lookup comes before the role check, so an existing reference is returned for a task in a
// view-only list as well.
db::Task TodayReferences::putListTaskOnToday(RepositoryContext& context, sql::Connection& db,
                                             const db::Task& task)
{
    if (auto existing = todayRefFor(db, task.id))
        return *existing;
    const auto list = sql::selectById<db::TaskListsTable>(db, task.listId);
    // The reference's tick would tick the task, which is the owner's to change.
    if (list && isViewOnlyRole(list->sharedRole))
        throw ViewOnlyError(entity::task, task.id);
    // A task whose list has no row goes to the active space and gets no project id.
    const QString space = list ? list->space : context.activeSpace(db);
    const db::TaskList mainList = mainListForTarget(context, db, space);
    return insertTodayRef(context, db, mainList,
                          {.title = task.title,
                           .done = task.done,
                           .priority = task.priority,
                           .color = task.color,
                           .refProjectId = list ? list->projectId : std::nullopt,
                           .refTaskId = task.id});
}

// Works as putListTaskOnToday does, with the project in the place of the list. A project task has
// no done flag, so a set done date counts as done; a missing priority becomes 0, and the colour
// comes from the project or, without one, from the main list.
db::Task TodayReferences::putProjectTaskOnToday(RepositoryContext& context, sql::Connection& db,
                                                const db::ProjectTask& projectTask)
{
    if (auto existing = todayRefFor(db, projectTask.id))
        return *existing;
    const auto project = sql::selectById<db::ProjectsTable>(db, projectTask.projectId);
    if (project && isViewOnlyRole(project->sharedRole))
        throw ViewOnlyError(entity::projectTask, projectTask.id);
    const QString space = project ? project->space : context.activeSpace(db);
    const db::TaskList mainList = mainListForTarget(context, db, space);
    return insertTodayRef(context, db, mainList,
                          {.title = projectTask.title,
                           .done = projectTask.doneDate.has_value(),
                           .priority = projectTask.priority.value_or(0),
                           .color = project ? project->color : mainList.color,
                           .refProjectId = projectTask.projectId,
                           .refProjectTaskId = projectTask.id});
}

// Stores the reference as a plain text task planned for the current day, at the end of the main
// list. A target that is already done gives a reference that is done from the start, with the
// present time as its doneAt and not the time the target was finished.
db::Task TodayReferences::insertTodayRef(RepositoryContext& context, sql::Connection& db,
                                         const db::TaskList& mainList, const TodayRef& ref)
{
    const QDateTime now = context.now();
    const qint64 position = context.nextTaskPosition(db, mainList.id);
    const db::Task task{.id = newUuidV4(),
                        .createdAt = now,
                        .updatedAt = now,
                        .listId = mainList.id,
                        .title = ref.title,
                        .type = QStringLiteral("text"),
                        .transcript = QString(),
                        .done = ref.done,
                        .doneAt = ref.done ? std::optional<QDateTime>(now) : std::nullopt,
                        .scheduledDate = dateOnly(now),
                        .isRecurring = false,
                        .recurrence = QStringLiteral("none"),
                        .position = position,
                        .color = ref.color,
                        .tagIds = QStringLiteral("[]"),
                        .priority = ref.priority,
                        .refTaskId = ref.refTaskId,
                        .refProjectTaskId = ref.refProjectTaskId,
                        .refProjectId = ref.refProjectId};
    // The row, its queued change and the touch of the list share one time and belong to one job,
    // so the list's updated time matches that of its new task.
    sql::insert<db::TasksTable>(db, task);
    TaskOperations::queueTask(db, task, now);
    RepositoryContext::touchList(db, mainList.id, now);
    return task;
}

// Takes away at most one reference, done or open; without a live one nothing happens.
void TodayReferences::removeFromToday(RepositoryContext& context, sql::Connection& db,
                                      const QString& targetId)
{
    if (auto reference = todayRefFor(db, targetId))
        TaskOperations::deleteTask(context, db, *reference);
}

// Deletes every open reference that follows the target, while references already done stay. They
// are selected before the first deletion, as deleteTask changes the table being read.
void TodayReferences::retireRefsOf(RepositoryContext& context, sql::Connection& db, const QString& targetId)
{
    const auto open = sql::select<db::TasksTable>(
        db, QStringLiteral("WHERE done = 0 AND %1").arg(followingRefsOf()), {targetId, targetId});
    for (const db::Task& reference : open)
        TaskOperations::deleteTask(context, db, reference);
}

// Call it after the task is stored, with the row as it was before. A plain task without an earlier
// row has nothing to mirror, while a reference without one passes its done state on. Renaming a
// reference alone does not reach the target: only a change of its done state does.
void TodayReferences::afterTaskWrite(RepositoryContext& context, sql::Connection& db, const db::Task& task,
                                     const std::optional<db::Task>& before)
{
    if (!isReference(task)) {
        if (before && (before->done != task.done || before->title != task.title))
            mirrorTargetToRefs(context, db, task.id, task.done, task.title);
    } else if (!before || before->done != task.done) {
        mirrorRefToTarget(context, db, task);
    }
}

void TodayReferences::mirrorTargetToRefs(RepositoryContext& context, sql::Connection& db,
                                         const QString& targetId, bool done, const QString& title)
{
    const auto references = sql::select<db::TasksTable>(db, QStringLiteral("WHERE %1").arg(followingRefsOf()),
                                                        {targetId, targetId});
    const QDateTime now = context.now();
    // When a ticked reference started the change, it is among these rows too. It already has the
    // done state and is skipped, unless its title differs from the target's, in which case it
    // takes the target's title.
    for (const db::Task& reference : references) {
        if (reference.done == done && reference.title == title)
            continue;
        // A reference that was already done keeps its first doneAt, for instance when only the
        // title changes. One being reopened loses it.
        std::optional<QDateTime> doneAt;
        if (done)
            doneAt = reference.doneAt ? reference.doneAt : now;
        // A reference that becomes done also stops being the ongoing task; an open one keeps its
        // focus as it was.
        const db::Task row =
            reference.copyWith({.updatedAt = now,
                                .title = title,
                                .done = done,
                                .doneAt = doneAt,
                                .focused = done ? std::optional<bool>(false) : reference.focused});
        RepositoryContext::replaceRow<db::TasksTable>(db, row);
        TaskOperations::queueTask(db, row, now);
    }
}

// Carries the reference's done state to its target, then from the target to all references that
// follow it. The project task id is looked at first, and a reference that has one never reaches
// the lookup by task id. A target that is missing or deleted ends the call without a write.
void TodayReferences::mirrorRefToTarget(RepositoryContext& context, sql::Connection& db,
                                        const db::Task& reference)
{
    const QDateTime now = context.now();
    if (hasId(reference.refProjectTaskId)) {
        auto projectTask = sql::selectOne<db::ProjectTasksTable>(
            db, QStringLiteral("WHERE id = ? AND deleted_at IS NULL"), {*reference.refProjectTaskId});
        if (!projectTask)
            return;
        if (projectTask->doneDate.has_value() != reference.done) {
            // Ticking moves the project task to the last state of its project, and unticking to
            // the first: with three states, one that stood at the second before it was ticked
            // comes back at the first. A project without states leaves the status alone.
            const QStringList states = RepositoryContext::statesOf(db, projectTask->projectId);
            std::optional<QString> status = projectTask->status;
            if (!states.isEmpty())
                status = reference.done ? states.last() : states.first();
            // The done date holds only the day, unlike the doneAt of a task, which holds the time.
            const db::ProjectTask row = projectTask->copyWith(
                {.updatedAt = now,
                 .doneDate = reference.done ? std::optional<QDateTime>(dateOnly(now)) : std::nullopt,
                 .status = status});
            RepositoryContext::replaceRow<db::ProjectTasksTable>(db, row);
            RepositoryContext::enqueue(db, entity::projectTask, row.id, op::upsert, projectTaskData(row),
                                       now);
            context.touchProject(db, row.projectId);
            projectTask = row;
        }
        // Runs even when the project task already agreed, because other references to it may still
        // differ. They get the project task's title, not that of the reference.
        mirrorTargetToRefs(context, db, projectTask->id, reference.done, projectTask->title);
        return;
    }
    if (!hasId(reference.refTaskId))
        return;
    // The lookup can return a deleted row, so deletion is checked here, where the project task
    // query above excludes it in its condition.
    const auto target = RepositoryCore::getTask(db, *reference.refTaskId);
    if (!target || target->deletedAt)
        return;
    if (target->done != reference.done) {
        const db::Task row =
            target->copyWith({.updatedAt = now,
                              .done = reference.done,
                              .doneAt = reference.done ? std::optional<QDateTime>(now) : std::nullopt});
        RepositoryContext::replaceRow<db::TasksTable>(db, row);
        TaskOperations::queueTask(db, row, now);
    }
    mirrorTargetToRefs(context, db, target->id, reference.done, target->title);
}

QFuture<std::optional<db::Task>> TodayReferences::todayRefFor(const QString& targetId)
{
    return m_context->read(
        [targetId](RepositoryContext&, sql::Connection& db) { return todayRefFor(db, targetId); });
}

// The job works on its own copy of the task. Title, done state, priority and colour of a new
// reference come from that copy, not from a fresh read of the row, so pass one that is up to date.
QFuture<db::Task> TodayReferences::putListTaskOnToday(const db::Task& task)
{
    return m_context->write([task](RepositoryContext& context, sql::Connection& db) {
        return putListTaskOnToday(context, db, task);
    });
}

QFuture<db::Task> TodayReferences::putProjectTaskOnToday(const db::ProjectTask& projectTask)
{
    return m_context->write([projectTask](RepositoryContext& context, sql::Connection& db) {
        return putProjectTaskOnToday(context, db, projectTask);
    });
}

QFuture<void> TodayReferences::removeFromToday(const QString& targetId)
{
    return m_context->write([targetId](RepositoryContext& context, sql::Connection& db) {
        removeFromToday(context, db, targetId);
    });
}

} // namespace tavrik::repo
