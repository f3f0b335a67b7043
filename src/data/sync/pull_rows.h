#pragma once

#include "data/db/gen/tables.h"
#include "data/sync/json_fields.h"

// The server's form of one row of each entity, read by the pull's value rules. Each reader throws
// SyncFormatError for a row that breaks them.
namespace tavrik::sync {

// One row that the server reports deleted.
struct PulledDeletion {
    QString entity;
    QString id;
};

db::TaskList readTaskList(const JsonFields& row);
db::Tag readTag(const JsonFields& row);
db::Note readNote(const JsonFields& row);
db::Project readProject(const JsonFields& row);
db::Task readTask(const JsonFields& row);
db::SubTask readSubTask(const JsonFields& row);
db::TaskComment readTaskComment(const JsonFields& row);
db::ProjectTask readProjectTask(const JsonFields& row);
db::ProjectUpdate readProjectUpdate(const JsonFields& row);
db::ArchiveEntry readArchiveEntry(const JsonFields& row);
db::MediaItem readMediaItem(const JsonFields& row);
db::Attachment readAttachment(const JsonFields& row);
PulledDeletion readDeletion(const JsonFields& row);

enum class Presence { required, optional };

// The answer's list under the key. A required list must be there; an optional one that is absent or
// null gives nothing.
const Json* entityList(const Json& answer, const char* key, Presence presence);

// The text stored as the new "sync_seq". An integer gives its digits; anything else gives text that
// does not read back as one, so the next pull starts again from the beginning.
QString seqText(const Json& answer);

} // namespace tavrik::sync
