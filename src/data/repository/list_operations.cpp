/*
 * Turns requests about task lists into write jobs and live queries. The public writers hand a
 * lambda to m_context->write, and most of the work happens in the static functions, which take the
 * open connection so that a larger job such as a merge can reuse them. These functions store the
 * change first and then queue the same change under the same timestamp. The watch functions write
 * nothing and differ only in their conditions and order.
 */
#include "data/repository/list_operations.h"

#include "data/repository/payloads.h"
#include "data/repository/task_operations.h"
#include "data/repository/write_access.h"
#include "platform/uuid.h"

namespace tavrik::repo {
namespace {

// Named as a change source for watchList, which runs its own query; the watchRows queries take
// their table from db::TaskListsTable instead.
const QString listsTable = QStringLiteral("task_lists");

using ListsQuery = std::unique_ptr<sql::LiveQuery<std::vector<db::TaskList>>>;

} // namespace

ListOperations::ListOperations(std::shared_ptr<RepositoryContext> context)
    : m_context(std::move(context))
{
}

db::TaskList ListOperations::createList(RepositoryContext& context, sql::Connection& db, const QString& name)
{
    const QDateTime now = context.now();
    // One number serves twice: it picks the colour and becomes the position. With n = 7 the list
    // gets itemColor(7) and position 7.
    const qint64 n = RepositoryContext::nextOrd(db);
    const db::TaskList list{.id = newUuidV4(),
                            .createdAt = now,
                            .updatedAt = now,
                            .name = name,
                            .color = itemColor(n),
                            .isMain = false,
                            .position = n,
                            .archived = false,
                            .space = context.activeSpace(db)};
    sql::insert<db::TaskListsTable>(db, list);
    RepositoryContext::enqueue(db, entity::taskList, list.id, op::upsert, listData(list), now);
    return list;
}

// Every field except updatedAt comes from the caller's copy, so an old copy puts old values back.
// Use changeList when the copy may have aged.
void ListOperations::updateList(RepositoryContext& context, sql::Connection& db, const db::TaskList& list)
{
    const QDateTime now = context.now();
    const db::TaskList row = list.copyWith({.updatedAt = now});
    RepositoryContext::replaceRow<db::TaskListsTable>(db, row);
    RepositoryContext::enqueue(db, entity::taskList, row.id, op::upsert, listData(row), now);
}

// Takes changes by value so that it can stamp updatedAt itself; a time set by the caller is
// overwritten.
void ListOperations::changeList(RepositoryContext& context, sql::Connection& db, const db::TaskList& list,
                                db::TaskList::Changes changes)
{
    const QDateTime now = context.now();
    changes.updatedAt = now;
    const db::TaskList row = RepositoryContext::updateRow<db::TaskListsTable>(db, list, changes);
    // The payload is built from the row updateRow gives back, not from list, whose other fields
    // may be older than the stored ones.
    RepositoryContext::enqueue(db, entity::taskList, row.id, op::upsert, listData(row), now);
}

void ListOperations::deleteList(RepositoryContext& context, sql::Connection& db, const QString& listId)
{
    const QDateTime now = context.now();
    // The row stays in the table with deletedAt set, so queries for live lists must test
    // deleted_at themselves. Only the id is needed; the list is not read first.
    sql::update<db::TaskListsTable>(
        db, db::TaskListsCompanion{.updatedAt = now, .deletedAt = std::optional<QDateTime>(now)},
        QStringLiteral("id = ?"), {listId});
    // The tasks go with their list on every device, so they are not queued one by one.
    sql::update<db::TasksTable>(db, db::TasksCompanion{.deletedAt = std::optional<QDateTime>(now)},
                                QStringLiteral("list_id = ?"), {listId});
    RepositoryContext::enqueueDelete(db, entity::taskList, listId, now);
}

QFuture<db::TaskList> ListOperations::createList(const QString& name)
{
    return m_context->write(
        [name](RepositoryContext& context, sql::Connection& db) { return createList(context, db, name); });
}

QFuture<db::TaskList> ListOperations::createProjectList(const QString& name, const QString& projectId)
{
    return m_context->write([name, projectId](RepositoryContext& context, sql::Connection& db) {
        // Must be asked before changeList links the new list, which would otherwise find itself
        // and never become main. Deleted lists don't count: a project whose only list was deleted
        // gets a new main list here.
        const bool first = !db.selectOne(
            QStringLiteral("SELECT 1 FROM task_lists WHERE project_id = ? AND deleted_at IS NULL LIMIT 1"),
            {projectId});
        const db::TaskList list = createList(context, db, name);
        // Creating and linking are two steps, so the queue receives two upserts for the same id:
        // the bare list first, then the list with its project.
        changeList(
            context, db, list,
            {.projectId = std::optional<QString>(projectId), .projectMain = std::optional<bool>(first)});
        // Read back because the local copy predates the link and has no project. The dereference
        // relies on the row having been inserted earlier in this same job.
        return *sql::selectById<db::TaskListsTable>(db, list.id);
    });
}

QFuture<void> ListOperations::updateList(const db::TaskList& list)
{
    return m_context->write(
        [list](RepositoryContext& context, sql::Connection& db) { updateList(context, db, list); });
}

QFuture<void> ListOperations::updateList(const db::TaskList& list, const db::TaskList::Changes& changes)
{
    return m_context->write([list, changes](RepositoryContext& context, sql::Connection& db) {
        changeList(context, db, list, changes);
    });
}

QFuture<void> ListOperations::deleteList(const QString& listId)
{
    return m_context->write(
        [listId](RepositoryContext& context, sql::Connection& db) { deleteList(context, db, listId); });
}

// Only the ids and into.isMain are taken from the two copies; the tasks themselves are read from
// the database when the job runs.
QFuture<void> ListOperations::mergeLists(const db::TaskList& from, const db::TaskList& into)
{
    return m_context->write([from, into](RepositoryContext& context, sql::Connection& db) {
        // Merging a list into itself would end in deleting it with every task it holds.
        if (from.id == into.id)
            throw RepositoryError(QStringLiteral("a list cannot be merged into itself"));
        // Read in display order, with created_at settling equal positions, so that the moved tasks
        // keep their relative order when they are renumbered.
        const auto tasks = sql::select<db::TasksTable>(
            db, QStringLiteral("WHERE list_id = ? AND deleted_at IS NULL ORDER BY position, created_at"),
            {from.id});
        // Taken once and counted up in the loop: if it gives 12, three moved tasks get 12, 13 and
        // 14, behind what into already holds.
        qint64 position = context.nextTaskPosition(db, into.id);
        const QDateTime now = context.now();
        for (const db::Task& task : tasks) {
            // Tasks that land in the main list are dated today, whatever date they had; for
            // another list the date passed on is empty.
            const db::Task row = task.copyWith(
                {.updatedAt = now,
                 .listId = into.id,
                 .scheduledDate = into.isMain ? std::optional<QDateTime>(dateOnly(now)) : std::nullopt,
                 .position = position++});
            RepositoryContext::replaceRow<db::TasksTable>(db, row);
            // Each moved task is queued by itself, since its list, date and position have all been
            // set anew and the list's own entry says nothing of them.
            TaskOperations::queueTask(db, row, now);
        }
        RepositoryContext::touchList(db, into.id, now);
        // Has to come last: deleteList marks every task whose list_id is still from.id, so a task
        // not yet moved would be deleted along with the list.
        deleteList(context, db, from.id);
    });
}

QFuture<void> ListOperations::setListProject(const db::TaskList& list,
                                             const std::optional<QString>& projectId, bool main)
{
    return m_context->write([list, projectId, main](RepositoryContext& context, sql::Connection& db) {
        // Only a list that becomes main affects the others. Linking it as an ordinary list, or
        // unlinking it, leaves the project's present main list alone.
        if (main && projectId) {
            // The list itself is left out because the final changeList sets its flag; here only
            // its rivals for the main place are wanted.
            const auto linked = sql::select<db::TaskListsTable>(
                db, QStringLiteral("WHERE project_id = ? AND id <> ? AND deleted_at IS NULL"),
                {*projectId, list.id});
            for (const db::TaskList& other : linked) {
                // A list shared to view only stays as its owner made it.
                if (other.projectMain == true && !isViewOnlyRole(other.sharedRole))
                    changeList(context, db, other, {.projectMain = std::optional<bool>(false)});
            }
        }
        // The flag is true only when there is a project as well: no project with main = true
        // stores false, so an unlinked list never stays marked as main. The flag is written on
        // every call, which also demotes a list linked again with main = false.
        changeList(context, db, list,
                   {.projectId = projectId, .projectMain = std::optional<bool>(projectId && main)});
    });
}

std::unique_ptr<sql::LiveQuery<std::optional<db::TaskList>>> ListOperations::watchList(const QString& id)
{
    // There is no deleted_at test, so a watcher still gets the row after a soft deletion and must
    // look at deletedAt. An id with no row gives an empty optional.
    return m_context->watch<std::optional<db::TaskList>>(
        {listsTable}, [id](RepositoryContext&, sql::Connection& db) {
            return sql::selectById<db::TaskListsTable>(db, id);
        });
}

ListsQuery ListOperations::watchAllLists()
{
    return sql::watchRows<db::TaskListsTable>(m_context->store(),
                                              {.where = QStringLiteral("deleted_at IS NULL")});
}

ListsQuery ListOperations::watchOtherLists(const QString& space)
{
    // The true beside updated_at asks for descending order. The space is bound as an argument, not
    // written into the condition.
    return sql::watchRows<db::TaskListsTable>(
        m_context->store(),
        {.where = QStringLiteral("space = ? AND is_main = 0 AND archived = 0 AND deleted_at IS NULL"),
         .args = {space},
         .orderBy = {{QStringLiteral("updated_at"), true}}});
}

ListsQuery ListOperations::watchArchivedLists(const QString& space)
{
    // The same conditions as watchOtherLists except for archived = 1, so a live list that is not
    // main is in exactly one of the two. Keep them in step when changing either.
    return sql::watchRows<db::TaskListsTable>(
        m_context->store(),
        {.where = QStringLiteral("space = ? AND is_main = 0 AND archived = 1 AND deleted_at IS NULL"),
         .args = {space},
         .orderBy = {{QStringLiteral("updated_at"), true}}});
}

ListsQuery ListOperations::watchProjectLists(const QString& projectId)
{
    // SQLite sorts NULL below every value, so a descending order puts set, then false, then empty.
    return sql::watchRows<db::TaskListsTable>(
        m_context->store(), {.where = QStringLiteral("project_id = ? AND deleted_at IS NULL"),
                             .args = {projectId},
                             .orderBy = {{QStringLiteral("project_main"), true},
                                         {QStringLiteral("position")},
                                         {QStringLiteral("created_at")}}});
}

} // namespace tavrik::repo
