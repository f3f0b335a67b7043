/*
 * Creates, renames, deletes and watches tags, queuing each change in the same transaction as its
 * row. Tasks hold their tags as a JSON list of ids in a text column, so deleting a tag also means
 * rewriting the tasks that name it. Those rewrites go through TaskOperations, inside the same job.
 */
#include "data/repository/tag_operations.h"

#include "data/repository/payloads.h"
#include "data/repository/task_operations.h"
#include "data/repository/write_access.h"
#include "platform/uuid.h"

namespace tavrik::repo {

TagOperations::TagOperations(std::shared_ptr<RepositoryContext> context)
    : m_context(std::move(context))
{
}

QFuture<db::Tag> TagOperations::createTag(const QString& name)
{
    return m_context->write([name](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        // The id is made locally, so the tag can be used and queued without waiting for a server.
        const db::Tag tag{.id = newUuidV4(), .createdAt = now, .updatedAt = now, .name = name};
        sql::insert<db::TagsTable>(db, tag);
        RepositoryContext::enqueue(db, entity::tag, tag.id, op::upsert, tagData(tag), now);
        return tag;
    });
}

QFuture<void> TagOperations::renameTag(const db::Tag& tag, const QString& name)
{
    return m_context->write([tag, name](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        const db::Tag row = tag.copyWith({.updatedAt = now, .name = name});
        RepositoryContext::replaceRow<db::TagsTable>(db, row);
        RepositoryContext::enqueue(db, entity::tag, row.id, op::upsert, tagData(row), now);
    });
}

QFuture<void> TagOperations::deleteTag(const db::Tag& tag)
{
    return m_context->write([tag](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        // The row stays in the table with its deletion time set; watchTags leaves it out by that
        // mark.
        sql::update<db::TagsTable>(
            db, db::TagsCompanion{.updatedAt = now, .deletedAt = std::optional<QDateTime>(now)},
            QStringLiteral("id = ?"), {tag.id});
        RepositoryContext::enqueueDelete(db, entity::tag, tag.id, now);

        // An exact, case-sensitive search for the id as a JSON text, quotes included: no pattern
        // characters to escape, and no other id that merely begins with this one.
        const QString quoted = dumpJson(Json(tag.id));
        // A task of a list shared to view only keeps the ids it was given.
        const auto holders = sql::select<db::TasksTable>(
            db, QStringLiteral("WHERE instr(tag_ids, ?) > 0 AND deleted_at IS NULL AND ") + inWritableList(),
            {quoted});
        const std::string id = toStd(tag.id);
        for (const db::Task& task : holders) {
            // The text search only finds candidates; the list itself is parsed before it is
            // changed. A value that is not a JSON list throws, which rolls back the whole job, the
            // tag's deletion and earlier tasks included.
            const std::optional<Json> ids = parseJson(task.tagIds);
            if (!ids || !ids->is_array())
                throw RepositoryError(
                    QStringLiteral("task %1: its tag ids are not a JSON list").arg(task.id));
            Json remaining = *ids;
            const auto found = std::find(remaining.begin(), remaining.end(), Json(id));
            if (found != remaining.end())
                remaining.erase(found);
            // With tags a and b on a task, deleting a writes back ["b"]. The task is passed on
            // with the caller's connection, so no second transaction is started.
            TaskOperations::updateTask(context, db, task.copyWith({.tagIds = dumpJson(remaining)}));
        }
    });
}

std::unique_ptr<sql::LiveQuery<std::vector<db::Tag>>> TagOperations::watchTags()
{
    return sql::watchRows<db::TagsTable>(m_context->store(), {.where = QStringLiteral("deleted_at IS NULL")});
}

} // namespace tavrik::repo
