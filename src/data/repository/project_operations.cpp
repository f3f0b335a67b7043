/*
 * Writes project rows, queues their payloads and keeps each project's daily item in step with its
 * status. The methods that return a future wrap their work in a write job; the static overloads
 * run inside a job that is already open, so one job can combine several steps. Pausing, resuming
 * and changing the task states all pass through the static updateProject, which creates or retires
 * items. Creating and deleting handle the items themselves, and reordering leaves them alone.
 */
#include "data/repository/project_operations.h"

#include "data/repository/payloads.h"
#include "data/repository/project_task_operations.h"
#include "data/repository/project_task_states.h"
#include "platform/uuid.h"

namespace tavrik::repo {
namespace {

// A missing or empty role counts as own, just like "owner"; any other role makes the project
// someone else's, and reorderProjects then skips it.
bool isOwnProject(const db::Project& project)
{
    return !project.sharedRole || project.sharedRole->isEmpty() ||
           *project.sharedRole == QLatin1String("owner");
}

} // namespace

ProjectOperations::ProjectOperations(std::shared_ptr<RepositoryContext> context)
    : m_context(std::move(context))
{
}

Json ProjectOperations::projectData(const db::Project& project)
{
    return payloadOf(project);
}

QFuture<db::Project> ProjectOperations::createProject(const QString& name,
                                                      const std::optional<QDateTime>& deadline,
                                                      const QString& description, bool notStarted)
{
    return m_context->write([name, deadline, description, notStarted](RepositoryContext& context,
                                                                      sql::Connection& db) {
        const QDateTime now = context.now();
        // Used only to pick the colour; the position is worked out separately below.
        const qint64 n = RepositoryContext::nextOrd(db);
        // The inner COALESCE counts a project without a position as 0, the outer one gives 0 when
        // there are no live projects. Positions 1, 2 and null lead to 3, and the first project
        // gets 1. There is no filter on space, so the numbering runs across all spaces.
        const auto largest = db.selectOne(QStringLiteral(
            "SELECT COALESCE(MAX(COALESCE(position, 0)), 0) FROM projects WHERE deleted_at IS NULL"));
        const qint64 position = (largest ? sql::integerOf(largest->at(0)) : 0) + 1;
        const db::Project project{
            .id = newUuidV4(),
            .createdAt = now,
            .updatedAt = now,
            .name = name,
            .description = description,
            .startDate = dateOnly(now),
            .deadline = deadline,
            .status = notStarted ? QStringLiteral("not_started") : QString(projectState::ongoing),
            .color = itemColor(n),
            .pinned = false,
            .position = position,
            .space = context.activeSpace(db),
        };
        sql::insert<db::ProjectsTable>(db, project);
        RepositoryContext::enqueue(db, entity::project, project.id, op::upsert, projectData(project), now);
        // Called for a not-started project too: ensureProjectItem checks the status itself and
        // then creates nothing.
        ProjectTaskOperations::ensureProjectItem(context, db, project, dateOnly(now));
        return project;
    });
}

// Stores every column of the given project except the update time and, unless it is paused, the
// pause end. Callers that mean to change one field should therefore start from a fresh row, as
// setTaskStatuses does.
void ProjectOperations::updateProject(RepositoryContext& context, sql::Connection& db,
                                      const db::Project& project, const std::optional<QDateTime>& today)
{
    const QDateTime now = context.now();
    db::Project row = project.copyWith({.updatedAt = now});
    // A copy switched from paused to ongoing may still carry its old pause end; it is dropped here
    // so that no caller has to remember it.
    if (row.status != projectState::paused)
        row = row.copyWith({.pausedUntil = db::cleared<QDateTime>()});
    RepositoryContext::replaceRow<db::ProjectsTable>(db, row);
    RepositoryContext::enqueue(db, entity::project, row.id, op::upsert, projectData(row), now);
    // Any status other than ongoing retires the open items only. Items already done stay, as false
    // is passed for includeDone.
    if (row.status == projectState::ongoing)
        ProjectTaskOperations::ensureProjectItem(context, db, row, today.value_or(dateOnly(now)));
    else
        ProjectTaskOperations::retireProjectItems(context, db, row.id, false);
}

QFuture<void> ProjectOperations::updateProject(const db::Project& project,
                                               const std::optional<QDateTime>& today)
{
    return m_context->write([project, today](RepositoryContext& context, sql::Connection& db) {
        updateProject(context, db, project, today);
    });
}

// The time of day is cut off because resumeDueProjects compares with <=. A pause until 14:30 on 5
// May is stored as 5 May and is due when that day is passed in, whereas the full time would still
// lie ahead of it.
QFuture<void> ProjectOperations::pauseProjectUntil(const db::Project& project, const QDateTime& date)
{
    return updateProject(
        project.copyWith({.status = QString(projectState::paused), .pausedUntil = dateOnly(date)}));
}

int ProjectOperations::resumeDueProjects(RepositoryContext& context, sql::Connection& db,
                                         const QDateTime& today)
{
    // The rows are collected before the first update, so changing their status does not disturb
    // the selection. COALESCE on shared_role matters: in SQL a null role compared with 'viewer'
    // gives null, which would leave out projects that are not shared.
    const Projects due = sql::select<db::ProjectsTable>(
        db,
        // A project shared to view only is resumed by its owner.
        QStringLiteral("WHERE status = 'paused' AND deleted_at IS NULL AND paused_until IS NOT NULL "
                       "AND paused_until <= ? AND COALESCE(shared_role, '') <> 'viewer'"),
        {sql::toValue(today)});
    // The given day is passed on, so the item is made for that day even if the context's clock
    // already shows another.
    for (const db::Project& project : due)
        updateProject(context, db,
                      project.copyWith({.status = QString(projectState::ongoing),
                                        .pausedUntil = db::cleared<QDateTime>()}),
                      today);
    return int(due.size());
}

QFuture<int> ProjectOperations::resumeDueProjects(const QDateTime& today)
{
    return m_context->write([today](RepositoryContext& context, sql::Connection& db) {
        return resumeDueProjects(context, db, today);
    });
}

QFuture<void> ProjectOperations::deleteProject(const db::Project& project)
{
    return m_context->write([project](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        RepositoryContext::replaceRow<db::ProjectsTable>(
            db, project.copyWith({.updatedAt = now, .deletedAt = now}));
        // Unlike a pause, a deletion also retires items that are done. The project row itself
        // stays in the table with its deletion time set.
        ProjectTaskOperations::retireProjectItems(context, db, project.id, true);
        RepositoryContext::enqueueDelete(db, entity::project, project.id, now);
    });
}

QFuture<void> ProjectOperations::reorderProjects(const Projects& projects)
{
    return m_context->write([projects](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        qint64 position = 0;
        for (const db::Project& project : projects) {
            // Counted before any check, so a skipped project still uses up its number. If the
            // second of three is shared by someone else, the first gets 1 and the third gets 3.
            ++position;
            const auto stored = sql::selectById<db::ProjectsTable>(db, project.id);
            if (!stored || stored->deletedAt || !isOwnProject(*stored))
                continue;
            const bool pinned = project.pinned.value_or(false);
            // Unchanged rows are neither written nor queued. A missing position reads as 0 and so
            // differs from every new position, as these start at 1.
            if (stored->position.value_or(0) == position && stored->pinned.value_or(false) == pinned)
                continue;
            // Only the order changes: what the caller's copy holds besides may be older than the store.
            const db::Project row = stored->copyWith(
                {.updatedAt = now, .pinned = std::optional<bool>(pinned), .position = position});
            sql::replace<db::ProjectsTable>(db, row);
            RepositoryContext::enqueue(db, entity::project, row.id, op::upsert, projectData(row), now);
        }
    });
}

std::unique_ptr<sql::LiveQuery<std::optional<db::Project>>> ProjectOperations::watchProject(const QString& id)
{
    return m_context->watch<std::optional<db::Project>>(
        {db::ProjectsTable::info().name},
        [id](RepositoryContext&, sql::Connection& db) { return sql::selectById<db::ProjectsTable>(db, id); });
}

std::unique_ptr<sql::LiveQuery<ProjectOperations::Projects>>
ProjectOperations::watchProjects(const QString& space)
{
    // The true after pinned asks for descending order, which puts pinned projects first.
    return sql::watchRows<db::ProjectsTable>(m_context->store(),
                                             {.where = QStringLiteral("deleted_at IS NULL AND space = ?"),
                                              .args = {space},
                                              .orderBy = {{QStringLiteral("pinned"), true},
                                                          {QStringLiteral("position")},
                                                          {QStringLiteral("created_at")}}});
}

// Reads the stored row inside the job, so only the task states change and other columns keep their
// latest values. A project that is missing or deleted is passed over without an error.
QFuture<void> setTaskStatuses(const std::shared_ptr<RepositoryContext>& context, const QString& projectId,
                              const std::optional<QString>& taskStatuses)
{
    return context->write([projectId, taskStatuses](RepositoryContext& context, sql::Connection& db) {
        const auto stored = sql::selectById<db::ProjectsTable>(db, projectId);
        if (!stored || stored->deletedAt)
            return;
        // The outer optional marks the column as one to change, the inner one holds the new value.
        // A call without states therefore writes null, while a bare std::nullopt would leave the
        // old states in place.
        ProjectOperations::updateProject(
            context, db,
            stored->copyWith({.taskStatuses = std::optional<std::optional<QString>>(taskStatuses)}),
            std::nullopt);
    });
}

} // namespace tavrik::repo
