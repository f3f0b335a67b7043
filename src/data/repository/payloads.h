#pragma once

#include "data/db/gen/tables.h"
#include "platform/json.h"

// The JSON payloads of queued changes, keys in the order the server expects.
namespace tavrik::repo {

// Tag ids that are not a JSON list are sent as none, and logged once per task.
Json taskData(const db::Task& task);
Json listData(const db::TaskList& list);
Json projectTaskData(const db::ProjectTask& projectTask);
// parentKey is "task" or "project_task", whichever kind of row the parent is.
Json subTaskData(const db::SubTask& item, const QString& parentKey);
Json commentData(const db::TaskComment& comment, const QString& parentKey);
Json tagData(const db::Tag& tag);

// The payload of a row of any entity that is queued, by the entity's server fields; parentKey as above.
template <class Record>
Json payloadOf(const Record& record, const QString& parentKey = {});

// A task's tag ids; fails when the text is not a JSON list of texts.
QStringList decodeTagIds(const db::Task& task);

} // namespace tavrik::repo
