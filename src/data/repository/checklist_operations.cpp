/*
 * Writes checklist items and comments to the local database and queues an operation for each
 * change. A change runs as a job given to the context's write, which stores the row and enqueues
 * the matching upsert or delete over the same connection, both with one timestamp. Upsert payloads
 * need the parent's kind, which parentFieldOf looks up inside the job. Deleting only marks the
 * row, and the watch queries leave marked rows out.
 */
#include "data/repository/checklist_operations.h"

#include "data/repository/payloads.h"
#include "platform/uuid.h"

namespace tavrik::repo {
namespace {

const QString subTasksTable = QStringLiteral("sub_tasks");
const QString commentsTable = QStringLiteral("task_comments");
// The two payload keys parentFieldOf chooses between.
const QString projectTaskKey = QStringLiteral("project_task");
const QString taskKey = QStringLiteral("task");

// The query must take exactly one parameter, the id; only whether a row comes back matters, not
// what it holds.
bool exists(sql::Connection& db, const QString& sql, const QString& id)
{
    return db.selectOne(sql, {id}).has_value();
}

} // namespace

ChecklistOperations::ChecklistOperations(std::shared_ptr<RepositoryContext> context)
    : m_context(std::move(context))
{
}

// The order of the queries decides when an id is in both tables. A project task that is not
// deleted comes first, then a row in tasks, and only then a deleted project task. So an id whose
// project_tasks row is deleted but which also stands in tasks gives "task".
QString ChecklistOperations::parentFieldOf(sql::Connection& db, const QString& parentId)
{
    if (exists(db, QStringLiteral("SELECT 1 FROM project_tasks WHERE id = ? AND deleted_at IS NULL"),
               parentId))
        return projectTaskKey;
    if (exists(db, QStringLiteral("SELECT 1 FROM tasks WHERE id = ?"), parentId))
        return taskKey;
    if (exists(db, QStringLiteral("SELECT 1 FROM project_tasks WHERE id = ?"), parentId))
        return projectTaskKey;
    // An id found in neither table still gets a key, so a payload can be built for it.
    return taskKey;
}

Json ChecklistOperations::subTaskData(sql::Connection& db, const db::SubTask& subTask)
{
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function of the same name.
    return repo::subTaskData(subTask, parentFieldOf(db, subTask.taskId));
}

// For use within a job that is already running; the public overload wraps it in one of its own.
// The payload is built from the stamped row, not from the argument, so the stored row and the
// queued operation carry the same updatedAt.
void ChecklistOperations::updateSubTask(RepositoryContext& context, sql::Connection& db,
                                        const db::SubTask& subTask)
{
    const QDateTime now = context.now();
    const db::SubTask row = subTask.copyWith({.updatedAt = now});
    RepositoryContext::replaceRow<db::SubTasksTable>(db, row);
    RepositoryContext::enqueue(db, entity::subTask, row.id, op::upsert, subTaskData(db, row), now);
}

QFuture<db::SubTask> ChecklistOperations::createSubTask(const QString& parentId, const QString& title)
{
    // The parameters are captured by value because the job may run after the caller's references
    // are gone.
    return m_context->write([parentId, title](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        // The position is the time of creation in seconds, so a new item sorts after those made
        // earlier. Two items made in the same second get equal positions, and watchSubTasks then
        // falls back on created_at.
        const db::SubTask item{.id = newUuidV4(),
                               .createdAt = now,
                               .updatedAt = now,
                               .taskId = parentId,
                               .title = title,
                               .done = false,
                               .position = now.toSecsSinceEpoch()};
        sql::insert<db::SubTasksTable>(db, item);
        RepositoryContext::enqueue(db, entity::subTask, item.id, op::upsert, subTaskData(db, item), now);
        return item;
    });
}

QFuture<void> ChecklistOperations::updateSubTask(const db::SubTask& subTask)
{
    // Captures a copy of the item and not this object, so the job needs neither to outlive the
    // call; the three arguments select the static overload.
    return m_context->write(
        [subTask](RepositoryContext& context, sql::Connection& db) { updateSubTask(context, db, subTask); });
}

QFuture<void> ChecklistOperations::toggleSubTask(const db::SubTask& subTask)
{
    // Flips the state held by the passed copy, not the stored one: two calls with the same copy,
    // say one with done false, both write true.
    return updateSubTask(subTask.copyWith({.done = !subTask.done}));
}

QFuture<void> ChecklistOperations::deleteSubTask(const db::SubTask& subTask)
{
    return m_context->write([subTask](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        // The row stays in the table with deletedAt set. It is written from the caller's copy, so
        // the other fields take the values that copy holds.
        RepositoryContext::replaceRow<db::SubTasksTable>(
            db, subTask.copyWith({.updatedAt = now, .deletedAt = std::optional<QDateTime>(now)}));
        // A delete is queued with the id and time alone, so the parent's kind need not be looked
        // up.
        RepositoryContext::enqueueDelete(db, entity::subTask, subTask.id, now);
    });
}

std::unique_ptr<sql::LiveQuery<std::vector<db::SubTask>>>
ChecklistOperations::watchSubTasks(const QString& parentId)
{
    return sql::watchRows<db::SubTasksTable>(
        m_context->store(), {.where = QStringLiteral("task_id = ? AND deleted_at IS NULL"),
                             .args = {parentId},
                             .orderBy = {{QStringLiteral("position")}, {QStringLiteral("created_at")}}});
}

std::unique_ptr<sql::LiveQuery<std::vector<db::SubTask>>> ChecklistOperations::watchAllSubTasks()
{
    // Takes in the items of every parent and names no order, unlike watchSubTasks.
    return sql::watchRows<db::SubTasksTable>(m_context->store(),
                                             {.where = QStringLiteral("deleted_at IS NULL")});
}

QFuture<db::TaskComment> ChecklistOperations::addComment(const QString& parentId, const QString& body,
                                                         const QString& authorName)
{
    return m_context->write([parentId, body, authorName](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        const db::TaskComment comment{.id = newUuidV4(),
                                      .createdAt = now,
                                      .updatedAt = now,
                                      .taskId = parentId,
                                      .body = body,
                                      .authorName = authorName};
        sql::insert<db::TaskCommentsTable>(db, comment);
        // The parent's kind goes only into the payload; the row just inserted holds the bare
        // parent id.
        RepositoryContext::enqueue(db, entity::taskComment, comment.id, op::upsert,
                                   commentData(comment, parentFieldOf(db, parentId)), now);
        return comment;
    });
}

QFuture<void> ChecklistOperations::deleteComment(const db::TaskComment& comment)
{
    return m_context->write([comment](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        // Marks the comment as deleted in the same way as deleteSubTask does an item, which drops
        // it from watchComments.
        RepositoryContext::replaceRow<db::TaskCommentsTable>(
            db, comment.copyWith({.updatedAt = now, .deletedAt = std::optional<QDateTime>(now)}));
        RepositoryContext::enqueueDelete(db, entity::taskComment, comment.id, now);
    });
}

std::unique_ptr<sql::LiveQuery<std::vector<db::TaskComment>>>
ChecklistOperations::watchComments(const QString& parentId)
{
    // Times are whole seconds; the row order that ends every such query keeps comments of the same
    // second in the order written.
    return sql::watchRows<db::TaskCommentsTable>(
        m_context->store(), {.where = QStringLiteral("task_id = ? AND deleted_at IS NULL"),
                             .args = {parentId},
                             .orderBy = {{QStringLiteral("created_at")}}});
}

} // namespace tavrik::repo
