#pragma once

#include "data/repository/repository_support.h"
#include "platform/sql/connection.h"

#include <optional>

namespace tavrik::repo {

// Whether a list or project shared with the user under this role may only be read.
bool isViewOnlyRole(const std::optional<QString>& sharedRole);

// A change to a row of a list or project that the user may only view. The server refuses it on every
// push, so it is refused here before anything is written or queued.
class ViewOnlyError : public RepositoryError {
public:
    ViewOnlyError(const QString& entity, const QString& entityId);
    // The kind of row refused (entity::task, entity::note, …): it tells whether a list or a project
    // stood in the way.
    const QString& entity() const { return m_entity; }

private:
    QString m_entity;
};

// A condition on the rows of table tasks: not in a list shared with the user to view only. A change that
// reaches tasks across lists reads only these, and leaves the others as they are rather than failing the
// user's own change.
const QString& inWritableList();
// The same on the rows of table project_tasks: in a project shared with the user to view only.
const QString& inViewOnlyProject();

// Throws ViewOnlyError when the stored row belongs to a list or project shared with the user as viewer.
// Every queued change passes here, whichever operation made it.
void requireWriteAccess(sql::Connection& db, const QString& entity, const QString& entityId);
// The same for the stored row of that table, before it is replaced: a change that moves a row out of
// such a list or project is refused too.
void requireWriteAccessToRow(sql::Connection& db, const QString& table, const QString& id);

} // namespace tavrik::repo
