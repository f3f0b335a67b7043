/*
 * Turns each task action into a write job: a public method copies its arguments into a lambda for
 * the context's write, and a static method does the work there on the job's connection. Inside the
 * job the row is written, then its payload is queued; edits and deletes also have TodayReferences
 * follow up on tasks that refer to this one. The static methods call one another directly, so a
 * larger action, such as moving a task to a project, stays within one job. The watch methods write
 * nothing and hand out live queries.
 */
#include "data/repository/task_operations.h"

#include "data/repository/list_card_tasks_query.h"
#include "data/repository/payloads.h"
#include "data/repository/repository_core.h"
#include "data/repository/today_references.h"
#include "data/repository/write_access.h"
#include "platform/uuid.h"

namespace tavrik::repo {
namespace {

const QString tasksTable = QStringLiteral("tasks");
// Tasks that share a position fall back on their creation time, so sortOpenFirst starts from a
// settled order.
const QString liveByPosition =
    QStringLiteral("WHERE list_id = ? AND deleted_at IS NULL ORDER BY position, created_at");

// An id stored as an empty text counts as no id, just like a null one.
bool isEmpty(const std::optional<QString>& id)
{
    return !id || id->isEmpty();
}

// What a list shows on the given day: nothing planned for later, no undated recurring template.
bool showsOn(const db::Task& task, const QDate& today)
{
    // Days are compared, not times: a task dated 18:00 today already shows in the morning.
    if (task.scheduledDate)
        return task.scheduledDate->date() <= today;
    return !(task.isRecurring && isEmpty(task.originTaskId));
}

} // namespace

TaskOperations::TaskOperations(std::shared_ptr<RepositoryContext> context)
    : m_context(std::move(context))
{
}

void TaskOperations::queueTask(sql::Connection& db, const db::Task& row, const QDateTime& at)
{
    RepositoryContext::enqueue(db, entity::task, row.id, op::upsert, taskData(row), at);
}

// In a list other than the main one the task takes the list's color; in the main list, or when no
// list was found, the color comes from its position. A view-only role throws before anything is
// inserted or queued.
db::Task TaskOperations::createTask(RepositoryContext& context, sql::Connection& db, const QString& listId,
                                    const QString& title, const NewTask& options)
{
    const QDateTime now = context.now();
    TaskPlacement& placement = context.taskPlacement();
    const auto [position, list] = placement.place(db, listId);
    const QString color = list && !list->isMain ? list->color : itemColor(position);
    const db::Task task{.id = newUuidV4(),
                        .createdAt = now,
                        .updatedAt = now,
                        .listId = listId,
                        .title = title,
                        .type = options.type,
                        .transcript = options.transcript,
                        .done = false,
                        .scheduledDate = options.scheduledDate,
                        .isRecurring = false,
                        .recurrence = QStringLiteral("none"),
                        .mediaId = options.mediaId,
                        .position = position,
                        .color = color,
                        .tagIds = QStringLiteral("[]"),
                        .priority = 0};
    // A new task takes its list's role, which the list read above tells without asking the store again.
    if (list && isViewOnlyRole(list->sharedRole))
        throw ViewOnlyError(entity::task, task.id);
    sql::insert<db::TasksTable>(db, task);
    RepositoryContext::enqueueWritable(db, entity::task, task.id, op::upsert, taskData(task), now);
    if (list)
        placement.touchList(db, *list, now);
    // Told only after the row is stored and queued, so a throw on the way never reports a task
    // that was not written.
    placement.placedLast(db, task);
    return task;
}

// Writes the caller's copy whole, so every field in it overwrites the stored one, even where the
// store has changed since the copy was taken. changeTask is the way to alter only some fields.
void TaskOperations::updateTask(RepositoryContext& context, sql::Connection& db, const db::Task& task)
{
    const QDateTime now = context.now();
    const db::Task row = task.copyWith({.updatedAt = now});
    // Has to be read before replaceRow, after which the store no longer has the row that
    // afterTaskWrite is given as the earlier one.
    const std::optional<db::Task> before = RepositoryCore::getTask(db, task.id);
    RepositoryContext::replaceRow<db::TasksTable>(db, row);
    queueTask(db, row, now);
    TodayReferences::afterTaskWrite(context, db, row, before);
}

// Lays the changes over the stored row, not over the caller's copy. If the copy still has title A
// while the store has B, ticking it off keeps B. The copy serves as the base only when no row is
// stored.
void TaskOperations::changeTask(RepositoryContext& context, sql::Connection& db, const db::Task& task,
                                db::Task::Changes changes)
{
    // A time set by the caller wins, which lets toggleTask give doneAt and updatedAt the same
    // moment.
    const QDateTime now = changes.updatedAt.value_or(context.now());
    changes.updatedAt = now;
    const std::optional<db::Task> before = RepositoryCore::getTask(db, task.id);
    const db::Task row = before.value_or(task).copyWith(changes);
    RepositoryContext::replaceRow<db::TasksTable>(db, row);
    queueTask(db, row, now);
    TodayReferences::afterTaskWrite(context, db, row, before.value_or(task));
}

void TaskOperations::toggleTask(RepositoryContext& context, sql::Connection& db, const db::Task& task)
{
    // The caller's copy says which way the user ticked; the rest of the row is taken as stored.
    const QDateTime now = context.now();
    // Ticking also ends the task's focus; unticking clears doneAt but leaves focus alone. A field
    // not named in the changes stays as stored, so emptying one takes db::cleared.
    changeTask(context, db, task,
               task.done
                   ? db::Task::Changes{.updatedAt = now, .done = false, .doneAt = db::cleared<QDateTime>()}
                   : db::Task::Changes{.updatedAt = now,
                                       .done = true,
                                       .doneAt = std::optional<QDateTime>(now),
                                       .focused = std::optional<bool>(false)});
}

// A soft delete that stamps the task and its live checklist items with the same time. restoreTask
// finds the items to bring back by that shared time, so both must go on using one now. Items
// deleted earlier keep their own time.
void TaskOperations::deleteTask(RepositoryContext& context, sql::Connection& db, const db::Task& task)
{
    const QDateTime now = context.now();
    RepositoryContext::updateRow<db::TasksTable>(
        db, task, {.updatedAt = now, .deletedAt = std::optional<QDateTime>(now)});
    sql::update<db::SubTasksTable>(db, db::SubTasksCompanion{.deletedAt = std::optional<QDateTime>(now)},
                                   QStringLiteral("task_id = ? AND deleted_at IS NULL"), {task.id});
    RepositoryContext::enqueueDelete(db, entity::task, task.id, now);
    // References to this task go with it; a task that is itself a reference skips this step.
    if (!TodayReferences::isReference(task))
        TodayReferences::retireRefsOf(context, db, task.id);
}

// Numbers the tasks from 1 in the order given and writes only those whose number changes: given
// positions 1, 3, 2, the first is left alone and the others become 2 and 3. The test uses the
// position in the passed copies, so these should be freshly read.
void TaskOperations::reorderTasks(RepositoryContext& context, sql::Connection& db,
                                  const std::vector<db::Task>& tasks)
{
    const QDateTime now = context.now();
    for (size_t k = 1; k <= tasks.size(); ++k) {
        const db::Task& task = tasks[k - 1];
        if (task.position == qint64(k))
            continue;
        queueTask(
            db,
            RepositoryContext::updateRow<db::TasksTable>(db, task, {.updatedAt = now, .position = qint64(k)}),
            now);
    }
}

// The arguments are captured by value because the job must not depend on the caller's references
// still being there when it runs.
QFuture<db::Task> TaskOperations::createTask(const QString& listId, const QString& title,
                                             const NewTask& options)
{
    return m_context->write([listId, title, options](RepositoryContext& context, sql::Connection& db) {
        return createTask(context, db, listId, title, options);
    });
}

// One job creates all the drafts in order, so entry i of the result belongs to draft i.
QFuture<std::vector<db::Task>> TaskOperations::createTasks(const QString& listId,
                                                           const std::vector<TaskDraft>& drafts)
{
    return m_context->write([listId, drafts](RepositoryContext& context, sql::Connection& db) {
        std::vector<db::Task> created;
        created.reserve(drafts.size());
        for (const TaskDraft& draft : drafts)
            created.push_back(createTask(context, db, listId, draft.title, draft.options));
        return created;
    });
}

QFuture<void> TaskOperations::updateTask(const db::Task& task)
{
    return m_context->write(
        [task](RepositoryContext& context, sql::Connection& db) { updateTask(context, db, task); });
}

QFuture<void> TaskOperations::updateTask(const db::Task& task, const db::Task::Changes& changes)
{
    return m_context->write([task, changes](RepositoryContext& context, sql::Connection& db) {
        changeTask(context, db, task, changes);
    });
}

QFuture<void> TaskOperations::toggleTask(const db::Task& task)
{
    return m_context->write(
        [task](RepositoryContext& context, sql::Connection& db) { toggleTask(context, db, task); });
}

namespace {

void writeMove(RepositoryContext& context, sql::Connection& db, const db::Task& task,
               const db::TaskList& list)
{
    // Before the write: afterwards the task would seem to belong to the list it moves to.
    requireWriteAccess(db, entity::task, task.id);
    const QDateTime now = context.now();
    // Moving into the main list dates the task today; moving into any other list clears its date,
    // as the empty optional is a value to write and not a field left out. The carried mark is
    // dropped either way.
    const db::Task row = RepositoryContext::updateRow<db::TasksTable>(
        db, task,
        {.updatedAt = now,
         .listId = list.id,
         .scheduledDate = list.isMain ? std::optional<QDateTime>(dateOnly(now)) : std::optional<QDateTime>(),
         .carriedSince = db::cleared<QDateTime>()});
    TaskOperations::queueTask(db, row, now);
    RepositoryContext::touchList(db, list.id, now);
}

} // namespace

QFuture<void> TaskOperations::moveTask(const db::Task& task, const db::TaskList& list)
{
    return m_context->write([task, list](RepositoryContext& context, sql::Connection& db) {
        writeMove(context, db, task, list);
    });
}

// Takes back a move only while it still stands. If the task is gone, deleted or has since moved on
// from movedInto, or if the source list is gone or deleted, nothing is written. The date follows
// writeMove's rule for the list returned to.
QFuture<void> TaskOperations::moveTaskBack(const QString& taskId, const QString& movedInto,
                                           const QString& cameFrom)
{
    return m_context->write([taskId, movedInto, cameFrom](RepositoryContext& context, sql::Connection& db) {
        const auto task = sql::selectById<db::TasksTable>(db, taskId);
        const auto source = sql::selectById<db::TaskListsTable>(db, cameFrom);
        if (!task || task->deletedAt || task->listId != movedInto || !source || source->deletedAt)
            return;
        writeMove(context, db, *task, *source);
    });
}

// Also reopens a done task and drops its carried mark, so it starts afresh on the new day. The
// time of day is cut off.
QFuture<void> TaskOperations::rescheduleTask(const db::Task& task, const QDateTime& date)
{
    return updateTask(task, {.done = false,
                             .doneAt = db::cleared<QDateTime>(),
                             .scheduledDate = std::optional<QDateTime>(dateOnly(date)),
                             .carriedSince = db::cleared<QDateTime>()});
}

QFuture<void> TaskOperations::setPriority(const db::Task& task, qint64 priority)
{
    return updateTask(task, {.priority = priority});
}

// Keeps at most one focused task among the writable lists: every other one is cleared before the
// chosen one is set. Passing no task only clears.
QFuture<void> TaskOperations::setFocus(const std::optional<db::Task>& task)
{
    return m_context->write([task](RepositoryContext& context, sql::Connection& db) {
        // The owner of a list shared to view only marks their own ongoing task: it is theirs to stop.
        const auto focused = sql::select<db::TasksTable>(
            db, QStringLiteral("WHERE focused = 1 AND deleted_at IS NULL AND ") + inWritableList());
        for (const db::Task& other : focused) {
            if (!task || other.id != task->id)
                changeTask(context, db, other, {.focused = std::optional<bool>(false)});
        }
        // Asks the stored row rather than the copy, so a task already in focus is neither written
        // nor queued again. A null focused differs from true and counts as not in focus.
        if (task && RepositoryContext::storedOr<db::TasksTable>(db, *task).focused != true)
            changeTask(context, db, *task, {.focused = std::optional<bool>(true)});
    });
}

// Gives an empty value when nothing is in focus. The query has no order, so should several tasks
// be marked, which one comes back is left open.
std::unique_ptr<sql::LiveQuery<std::optional<db::Task>>> TaskOperations::watchFocus()
{
    // Not another's ongoing task in a list shared to view only, which the user could not stop; a list
    // becomes so by a change of its own row.
    const QString where =
        QStringLiteral("WHERE focused = 1 AND deleted_at IS NULL AND %1 LIMIT 1").arg(inWritableList());
    return m_context->watch<std::optional<db::Task>>({tasksTable, db::TaskListsTable::info().name},
                                                     [where](RepositoryContext&, sql::Connection& db) {
                                                         return sql::selectOne<db::TasksTable>(db, where);
                                                     });
}

QFuture<void> TaskOperations::deleteTask(const db::Task& task)
{
    return m_context->write(
        [task](RepositoryContext& context, sql::Connection& db) { deleteTask(context, db, task); });
}

QFuture<void> TaskOperations::restoreTask(const db::Task& task)
{
    return m_context->write([task](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        // As updateRow does, from the one read that also tells when the task was deleted.
        const auto stored = sql::selectById<db::TasksTable>(db, task.id);
        const db::Task row =
            stored.value_or(task).copyWith({.updatedAt = now, .deletedAt = db::cleared<QDateTime>()});
        // The old row had to be read first, because this write wipes the deletion time that picks
        // the checklist items. With a task and two items deleted at 10:00 and a third item at
        // 9:00, only the two come back.
        RepositoryContext::replaceRow<db::TasksTable>(db, row);
        // The checklist that went with the task comes back with it; items deleted before stay deleted.
        if (stored && stored->deletedAt)
            sql::update<db::SubTasksTable>(db, db::SubTasksCompanion{.deletedAt = db::cleared<QDateTime>()},
                                           QStringLiteral("task_id = ? AND deleted_at = ?"),
                                           {task.id, sql::toValue(*stored->deletedAt)});
        Json payload = taskData(row);
        // Written out as null so that the queued upsert itself says the task is live again.
        payload["deleted_at"] = nullptr;
        RepositoryContext::enqueue(db, entity::task, row.id, op::upsert, payload, now);
    });
}

QFuture<void> TaskOperations::reorderTasks(const std::vector<db::Task>& tasks)
{
    return m_context->write(
        [tasks](RepositoryContext& context, sql::Connection& db) { reorderTasks(context, db, tasks); });
}

// The partition is stable, so open and done tasks each keep their own order: A done, B open, C
// done, D open becomes B, D, A, C, which reorderTasks numbers 1 to 4.
QFuture<void> TaskOperations::sortOpenFirst(const QString& listId)
{
    return m_context->write([listId](RepositoryContext& context, sql::Connection& db) {
        std::vector<db::Task> tasks = sql::select<db::TasksTable>(db, liveByPosition, {listId});
        std::stable_partition(tasks.begin(), tasks.end(), [](const db::Task& task) { return !task.done; });
        reorderTasks(context, db, tasks);
    });
}

QFuture<void> TaskOperations::moveTaskToProject(const db::Task& task, const db::Project& project)
{
    return m_context->write([copy = task, project](RepositoryContext& context, sql::Connection& db) {
        // The capture is named copy so that task can be the stored row here; edits made since the
        // caller's copy was taken go along to the project.
        const db::Task task = RepositoryContext::storedOr<db::TasksTable>(db, copy);
        const QDateTime now = context.now();
        const QStringList states = projectStatusList(project.taskStatuses);
        std::optional<QString> status;
        // The project's states run in order: a done task gets the last one and an open task the
        // first. Without any states the status stays null.
        if (!states.isEmpty())
            status = task.done ? states.last() : states.first();
        const db::ProjectTask projectTask{
            .id = task.id,
            .createdAt = now,
            .updatedAt = now,
            .projectId = project.id,
            .title = task.title,
            .doneDate = task.done ? std::optional<QDateTime>(dateOnly(now)) : std::nullopt,
            .position = RepositoryContext::nextOrd(db),
            .status = status,
            .priority = task.priority,
            .description = task.description,
        };
        // The project task keeps the task's id, so one already stored under that id is replaced.
        sql::insertOrReplace<db::ProjectTasksTable>(db, projectTask);
        Json payload = projectTaskData(projectTask);
        payload["deleted_at"] = nullptr;
        RepositoryContext::enqueue(db, entity::projectTask, projectTask.id, op::upsert, payload, now);
        // Comes after the project task is written and queued, and retires the task's checklist and
        // references along with it.
        deleteTask(context, db, task);
        context.touchProject(db, project.id);
    });
}

std::unique_ptr<sql::LiveQuery<TaskRecords>> TaskOperations::watchTasks(const QString& listId)
{
    // Followed row by row: a tick in a long list reads that one task again, not the list.
    std::shared_ptr<RepositoryContext> context = m_context;
    // The day filter runs in keeps, with today's date from key, as the where clause cannot know
    // the day. The key lambda holds its own share of the context, so it does not need this
    // TaskOperations to stay alive.
    return sql::watchRows<db::TasksTable, TaskRecords>(
        m_context->store(),
        {.where = QStringLiteral("list_id = ? AND deleted_at IS NULL"),
         .args = {listId},
         .orderBy = {{QStringLiteral("position")}, {QStringLiteral("created_at")}}},
        {.key = [context] { return QVariant(dateOnly(context->now()).date()); },
         .keeps = [](const db::Task& task, const QVariant& today) { return showsOn(task, today.toDate()); }});
}

std::unique_ptr<sql::LiveQuery<TaskRecords>> TaskOperations::watchAllTasks()
{
    return sql::watchRows<db::TasksTable, TaskRecords>(m_context->store(),
                                                       {.where = QStringLiteral("deleted_at IS NULL")});
}

std::unique_ptr<sql::LiveQuery<std::optional<db::Task>>> TaskOperations::watchTask(const QString& id)
{
    return m_context->watch<std::optional<db::Task>>(
        {tasksTable}, [id](RepositoryContext&, sql::Connection& db) {
            return sql::selectOne<db::TasksTable>(db, QStringLiteral("WHERE id = ? AND deleted_at IS NULL"),
                                                  {id});
        });
}

std::unique_ptr<sql::LiveQuery<TaskRecords>> TaskOperations::watchTodayReferences()
{
    return sql::watchRows<db::TasksTable, TaskRecords>(
        m_context->store(),
        {.where = QStringLiteral(
             "deleted_at IS NULL AND (ref_task_id IS NOT NULL OR ref_project_task_id IS NOT NULL)")});
}

// The first read is asked for here, before the query is handed over, so the caller need not start
// it.
std::unique_ptr<sql::LiveQuery<std::vector<ListCardTasks>>> TaskOperations::watchListCardTasks(int firstCount)
{
    auto live = std::make_unique<ListCardTasksQuery>(&m_context->store(), firstCount);
    live->readFirst();
    return live;
}

std::unique_ptr<sql::LiveQuery<std::vector<QString>>> TaskOperations::watchProjectsWithDoneTasks()
{
    return m_context->watch<std::vector<QString>>(
        {tasksTable}, [](RepositoryContext&, sql::Connection& db) { return readProjectsWithDoneTasks(db); });
}

// The span includes from and excludes to, so 1 May to 8 May covers seven days and adjoining spans
// never share a task. Undated tasks drop out, as a null date passes neither comparison. Recurring
// tasks without an origin are left out even when dated, unlike in watchTasks.
std::unique_ptr<sql::LiveQuery<TaskRecords>>
TaskOperations::watchScheduledTasks(const QString& listId, const QDateTime& from, const QDateTime& to)
{
    return sql::watchRows<db::TasksTable, TaskRecords>(
        m_context->store(),
        {.where = QStringLiteral(
             "list_id = ? AND deleted_at IS NULL AND scheduled_date >= ? AND "
             "scheduled_date < ? AND NOT (is_recurring = 1 AND ifnull(origin_task_id, '') = '')"),
         .args = {listId, sql::toValue(from), sql::toValue(to)}});
}

// The row keeps its tag ids as one text, which createTask starts as "[]"; callers get them
// decoded.
QStringList TaskOperations::tagIdsOf(const db::Task& task)
{
    return decodeTagIds(task);
}

} // namespace tavrik::repo
