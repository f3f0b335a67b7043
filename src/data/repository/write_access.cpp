/*
 * Decides whether a stored row may be changed, by the role under which its list or project is
 * shared with the user. A table name leads to an entity, the entity to a query, and the query to
 * the roles of the row's containers; one viewer role among them is enough to throw. The two
 * conditions at the end carry the same rule into SQL, for statements that pick many rows at once.
 * The lookup tables and conditions are built on first use and then shared by every call.
 */
#include "data/repository/write_access.h"

#include <QHash>

namespace tavrik::repo {
namespace {

const QString viewerRole = QStringLiteral("viewer");

// For each entity, the shared roles of the list or project its row belongs to; ?1 is the row's id.
const QHash<QString, QString>& containerRoleQueries()
{
    static const QString ofTask = QStringLiteral("SELECT l.shared_role FROM tasks t "
                                                 "JOIN task_lists l ON l.id = t.list_id WHERE t.id = %1");
    static const QString ofProjectTask =
        QStringLiteral("SELECT p.shared_role FROM project_tasks t "
                       "JOIN projects p ON p.id = t.project_id WHERE t.id = %1");
    static const QString ofNote = QStringLiteral("SELECT p.shared_role FROM notes n "
                                                 "JOIN projects p ON p.id = n.project_id WHERE n.id = %1");
    // A checklist item hangs under a task or a project task. A comment is not a change of the row it
    // hangs under: anyone the task is shared with may write one, and the server answers for it.
    const auto ofTaskChild = [](const QString& table) {
        // The item's parent id is put into both queries, and the half whose table does not hold
        // that id adds no row. Both halves name ?1, so the one bound id serves the whole union.
        const QString parent = QStringLiteral("(SELECT task_id FROM %1 WHERE id = ?1)").arg(table);
        return ofTask.arg(parent) + QStringLiteral(" UNION ALL ") + ofProjectTask.arg(parent);
    };
    static const QHash<QString, QString> queries{
        {entity::taskList, QStringLiteral("SELECT shared_role FROM task_lists WHERE id = ?1")},
        {entity::project, QStringLiteral("SELECT shared_role FROM projects WHERE id = ?1")},
        {entity::task, ofTask.arg(QStringLiteral("?1"))},
        {entity::projectTask, ofProjectTask.arg(QStringLiteral("?1"))},
        {entity::projectUpdate, QStringLiteral("SELECT p.shared_role FROM project_updates u "
                                               "JOIN projects p ON p.id = u.project_id WHERE u.id = ?1")},
        {entity::note, ofNote.arg(QStringLiteral("?1"))},
        {entity::subTask, ofTaskChild(QStringLiteral("sub_tasks"))},
        {entity::attachment,
         ofTask.arg(QStringLiteral("(SELECT task_id FROM attachments WHERE id = ?1)")) +
             QStringLiteral(" UNION ALL ") +
             ofNote.arg(QStringLiteral("(SELECT note_id FROM attachments WHERE id = ?1)"))},
    };
    return queries;
}

const QHash<QString, QString>& entitiesOfTables()
{
    static const QHash<QString, QString> entities{
        {QStringLiteral("task_lists"), entity::taskList},
        {QStringLiteral("projects"), entity::project},
        {QStringLiteral("tasks"), entity::task},
        {QStringLiteral("project_tasks"), entity::projectTask},
        {QStringLiteral("project_updates"), entity::projectUpdate},
        {QStringLiteral("notes"), entity::note},
        {QStringLiteral("sub_tasks"), entity::subTask},
        {QStringLiteral("attachments"), entity::attachment},
    };
    return entities;
}

} // namespace

bool isViewOnlyRole(const std::optional<QString>& sharedRole)
{
    // An empty optional never equals a string, so a container without a shared role counts as
    // writable.
    return sharedRole == viewerRole;
}

ViewOnlyError::ViewOnlyError(const QString& entity, const QString& entityId)
    : RepositoryError(QStringLiteral("%1 %2: shared with the user to view only").arg(entity, entityId))
    , m_entity(entity)
{
}

// The role is written into the text as a literal, so the condition brings no placeholder that
// would disturb the numbering of the query around it.
const QString& inWritableList()
{
    // A task whose list is not stored is the user's to change, as requireWriteAccess finds.
    static const QString condition =
        QStringLiteral("list_id NOT IN (SELECT id FROM task_lists WHERE shared_role = '%1')").arg(viewerRole);
    return condition;
}

void requireWriteAccess(sql::Connection& db, const QString& entity, const QString& entityId)
{
    // An entity without a query passes unchecked; comments rely on this.
    const auto query = containerRoleQueries().constFind(entity);
    if (query == containerRoleQueries().constEnd())
        return;
    // A row that is not stored yet yields no roles and passes, as does one whose container is
    // missing, because the joins drop it.
    for (const sql::Row& row : db.select(*query, {entityId})) {
        if (!row.isNull(0) && isViewOnlyRole(row.text(0)))
            throw ViewOnlyError(entity, entityId);
    }
}

// Reads the row as it is stored now, so it has to run before the replacing write. Tables without
// an entity here pass unchecked.
void requireWriteAccessToRow(sql::Connection& db, const QString& table, const QString& id)
{
    const auto entity = entitiesOfTables().constFind(table);
    if (entity != entitiesOfTables().constEnd())
        requireWriteAccess(db, *entity, id);
}

// Matches the refused rows, where inWritableList matches the permitted ones; a query for writable
// project tasks must negate it.
const QString& inViewOnlyProject()
{
    static const QString condition =
        QStringLiteral("project_id IN (SELECT id FROM projects WHERE shared_role = '%1')").arg(viewerRole);
    return condition;
}

} // namespace tavrik::repo
