/*
 * Answers the basic questions about spaces, main lists and tasks. The public methods wrap a query
 * in a read job on the worker and return a future, while the static versions take a connection, so
 * that code already inside a job can call them directly. The active space comes from the context's
 * cache when it is filled and from the store otherwise. Apart from setting that space, nothing
 * here writes.
 */
#include "data/repository/repository_core.h"

namespace tavrik::repo {

RepositoryCore::RepositoryCore(std::shared_ptr<RepositoryContext> context)
    : m_context(std::move(context))
{
}

QFuture<QString> RepositoryCore::activeSpace()
{
    // A filled cache answers at once, without waiting behind other jobs on the worker.
    if (auto cached = m_context->cachedActiveSpace())
        return QtFuture::makeReadyFuture(*cached);
    return m_context->read(
        [](RepositoryContext& context, sql::Connection& db) { return context.activeSpace(db); });
}

QFuture<void> RepositoryCore::setActiveSpace(const QString& space)
{
    // The cache goes first, so that an activeSpace call made right after this one gets the new
    // space even though the write is still waiting.
    m_context->cacheActiveSpace(space);
    return m_context->write([space](RepositoryContext&, sql::Connection& db) {
        // The key must stay the same text that RepositoryContext::activeSpace reads, or the choice
        // would be lost at the next start.
        db::AppDatabase::setValue(db, QStringLiteral("active_space"), space);
    });
}

std::optional<db::TaskList> RepositoryCore::mainListFor(sql::Connection& db, const QString& space)
{
    return sql::selectOne<db::TaskListsTable>(
        db, QStringLiteral("WHERE is_main = 1 AND space = ? AND deleted_at IS NULL LIMIT 1"), {space});
}

std::optional<db::TaskList> RepositoryCore::mainList(RepositoryContext& context, sql::Connection& db)
{
    // Resolves the space inside the job, so the answer follows the space that is active when the
    // job runs, not when it was asked for.
    return mainListFor(db, context.activeSpace(db));
}

std::optional<db::Task> RepositoryCore::getTask(sql::Connection& db, const QString& id)
{
    return sql::selectById<db::TasksTable>(db, id);
}

QFuture<std::optional<db::TaskList>> RepositoryCore::mainListFor(const QString& space)
{
    return m_context->read(
        [space](RepositoryContext&, sql::Connection& db) { return mainListFor(db, space); });
}

QFuture<std::optional<db::TaskList>> RepositoryCore::mainList()
{
    return m_context->read(
        [](RepositoryContext& context, sql::Connection& db) { return mainList(context, db); });
}

QFuture<std::vector<db::TaskList>> RepositoryCore::mainLists()
{
    return m_context->read([](RepositoryContext&, sql::Connection& db) {
        return sql::select<db::TaskListsTable>(db,
                                               QStringLiteral("WHERE is_main = 1 AND deleted_at IS NULL"));
    });
}

std::unique_ptr<sql::LiveQuery<std::optional<db::TaskList>>>
RepositoryCore::watchMainList(const QString& space)
{
    // The query is tied to the space given here; a later change of the active space does not
    // redirect it.
    return m_context->watch<std::optional<db::TaskList>>(
        {db::TaskListsTable::info().name},
        [space](RepositoryContext&, sql::Connection& db) { return mainListFor(db, space); });
}

QFuture<std::optional<db::Task>> RepositoryCore::getTask(const QString& id)
{
    return m_context->read([id](RepositoryContext&, sql::Connection& db) { return getTask(db, id); });
}

QFuture<std::vector<db::Task>> RepositoryCore::allTasks()
{
    return m_context->read([](RepositoryContext&, sql::Connection& db) {
        return sql::select<db::TasksTable>(db, QStringLiteral("WHERE deleted_at IS NULL"));
    });
}

QFuture<std::vector<db::Task>> RepositoryCore::reminderTasks()
{
    // An occurrence, which has an origin task, falls under the second branch even when
    // is_recurring is 1. So a done template with a reminder time is returned, but a done
    // occurrence is not.
    return m_context->read([](RepositoryContext&, sql::Connection& db) {
        // Repeating templates arm from their time of day whether done or not (their done flag marks
        // only the last occurrence); other tasks from their instant while open.
        const std::vector<sql::Row> rows = db.select(QStringLiteral(
            "SELECT id, title, done, is_recurring, origin_task_id, recurrence, recur_weekday, reminder_at, "
            "reminder_time FROM tasks WHERE deleted_at IS NULL AND ("
            "(is_recurring = 1 AND origin_task_id IS NULL AND reminder_time IS NOT NULL AND reminder_time != "
            "'') "
            "OR ((is_recurring = 0 OR origin_task_id IS NOT NULL) AND done = 0 AND reminder_at IS NOT "
            "NULL))"));
        const auto optionalText = [](const sql::Value& v) {
            return sql::isNull(v) ? std::nullopt : std::optional(sql::textOf(v));
        };
        std::vector<db::Task> tasks;
        tasks.reserve(rows.size());
        // The positions 0 to 8 follow the column order of the SELECT above; change both together.
        // Fields not selected keep their defaults, so these records must not be written back as
        // whole tasks.
        for (const sql::Row& row : rows) {
            db::Task& task = tasks.emplace_back();
            task.id = sql::textOf(row.at(0));
            task.title = sql::textOf(row.at(1));
            task.done = sql::booleanOf(row.at(2));
            task.isRecurring = sql::booleanOf(row.at(3));
            task.originTaskId = optionalText(row.at(4));
            task.recurrence = sql::textOf(row.at(5));
            // A null column leaves the field as default-constructed instead of being converted to
            // a number or a date.
            if (!sql::isNull(row.at(6)))
                task.recurWeekday = sql::integerOf(row.at(6));
            if (!sql::isNull(row.at(7)))
                task.reminderAt = sql::dateTimeOf(row.at(7));
            task.reminderTime = optionalText(row.at(8));
        }
        return tasks;
    });
}

QFuture<QSet<QString>> RepositoryCore::openTaskIdsAmong(const QSet<QString>& ids)
{
    // With nothing to ask, no job is queued.
    if (ids.isEmpty())
        return QtFuture::makeReadyFuture(QSet<QString>());
    return m_context->read([ids](RepositoryContext&, sql::Connection& db) {
        // One statement, looked up once per id: the ids asked about are few.
        const QString sql =
            QStringLiteral("SELECT 1 FROM tasks WHERE id = ? AND deleted_at IS NULL AND (done = 0 "
                           "OR (is_recurring = 1 AND origin_task_id IS NULL))");
        QSet<QString> open;
        // An id absent from the result may be unknown, deleted or done; the caller cannot tell
        // which. A repeating template stays in even with its done flag set.
        for (const QString& id : ids) {
            if (db.selectOne(sql, {id}))
                open.insert(id);
        }
        return open;
    });
}

} // namespace tavrik::repo
