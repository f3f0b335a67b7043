#pragma once

#include "data/db/gen/tables.h"

#include <QList>
#include <QStringList>

namespace tavrik::ui {

// The two parallel assignee columns of a project task: user ids and display names as compact JSON
// arrays. Anything malformed reads as no assignees.
QList<qint64> projectAssigneeIds(const db::ProjectTask& task);
QStringList projectAssigneeNames(const db::ProjectTask& task);
// An empty list is stored as the empty text.
QString encodeIds(const QList<qint64>& ids);
QString encodeIds(const QStringList& names);

} // namespace tavrik::ui
