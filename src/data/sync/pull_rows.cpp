#include "data/sync/pull_rows.h"

#include "data/sync/sync_types.h"

#include <limits>

namespace tavrik::sync {
namespace {

const QString work = QStringLiteral("work");

template <class Record>
void readSyncedColumns(const JsonFields& row, Record& record)
{
    record.id = row.text("id");
    record.createdAt = row.instant("created_at");
    record.updatedAt = row.instant("updated_at");
    record.deletedAt = row.optionalInstant("deleted_at");
}

// Checklist items and comments belong to a task or, without one, to a project task.
QString ownerTaskId(const JsonFields& row)
{
    return row.find("task") ? row.text("task") : row.text("project_task");
}

} // namespace

db::TaskList readTaskList(const JsonFields& row)
{
    db::TaskList r;
    readSyncedColumns(row, r);
    r.name = row.text("name");
    r.color = row.text("color");
    r.isMain = row.flag("is_main");
    r.position = row.whole("position", 0);
    r.archived = row.flag("archived");
    r.projectId = row.optionalText("project");
    r.projectMain = row.flag("project_main");
    r.sharedRole = row.optionalText("shared_role");
    r.ownerName = row.optionalText("owner_name");
    r.space = row.textOr("space", work);
    return r;
}

db::Tag readTag(const JsonFields& row)
{
    db::Tag r;
    readSyncedColumns(row, r);
    r.name = row.text("name");
    return r;
}

db::Note readNote(const JsonFields& row)
{
    db::Note r;
    readSyncedColumns(row, r);
    r.title = row.text("title");
    r.body = row.textOr("body", {});
    r.isVoice = row.flag("is_voice");
    r.mediaId = row.optionalText("media");
    r.reminderAt = row.optionalInstant("reminder_at");
    r.color = row.textOr("color", QStringLiteral("#7c5cf0"));
    r.archived = row.flag("archived");
    r.pinned = row.flag("pinned");
    r.projectId = row.optionalText("project");
    r.space = row.textOr("space", work);
    r.kind = row.textOr("kind", QStringLiteral("note"));
    r.meetingAt = row.optionalInstant("meeting_at");
    r.durationS = row.optionalNumber("duration_s");
    r.attendees = row.optionalJsonText("attendees").value_or(QStringLiteral("[]"));
    return r;
}

db::Project readProject(const JsonFields& row)
{
    db::Project r;
    readSyncedColumns(row, r);
    r.name = row.text("name");
    r.description = row.textOr("description", {});
    r.startDate = row.instant("start_date");
    r.deadline = row.optionalInstant("deadline");
    r.status = row.textOr("status", QStringLiteral("ongoing"));
    r.pausedUntil = row.optionalInstant("paused_until");
    r.color = row.textOr("color", QStringLiteral("#3563e9"));
    r.pinned = row.flag("pinned");
    r.position = row.number("position", 0);
    r.sharedRole = row.optionalText("shared_role");
    r.ownerName = row.optionalText("owner_name");
    r.space = row.textOr("space", work);
    r.taskStatuses = row.optionalText("task_statuses");
    return r;
}

db::Task readTask(const JsonFields& row)
{
    db::Task r;
    readSyncedColumns(row, r);
    r.listId = row.text("list");
    r.title = row.text("title");
    r.type = row.textOr("type", QStringLiteral("text"));
    r.transcript = row.textOr("transcript", {});
    r.done = row.flag("done");
    r.doneAt = row.optionalInstant("done_at");
    r.scheduledDate = row.optionalInstant("scheduled_date");
    r.isRecurring = row.flag("is_recurring");
    r.recurrence = row.textOr("recurrence", QStringLiteral("none"));
    r.originTaskId = row.optionalText("origin_task");
    r.projectId = row.optionalText("project");
    r.mediaId = row.optionalText("media");
    r.position = row.whole("position", 0);
    r.color = row.textOr("color", QStringLiteral("#3563e9"));
    r.tagIds = row.textList("tags");
    r.priority = row.number("priority", 0);
    r.focused = row.flag("focused");
    r.source = row.optionalText("source");
    r.assignee = row.optionalText("assignee");
    r.assignees = row.optionalText("assignees");
    r.description = row.optionalText("description");
    r.carriedSince = row.optionalInstant("carried_since");
    r.refTaskId = row.optionalText("ref_task");
    r.refProjectTaskId = row.optionalText("ref_project_task");
    r.refProjectId = row.optionalText("ref_project");
    r.recurWeekday = row.optionalNumber("recur_weekday");
    r.reminderAt = row.optionalInstant("reminder_at");
    r.reminderTime = row.nonEmptyText("reminder_time");
    return r;
}

db::SubTask readSubTask(const JsonFields& row)
{
    db::SubTask r;
    readSyncedColumns(row, r);
    r.taskId = ownerTaskId(row);
    r.title = row.text("title");
    r.done = row.flag("done");
    r.position = row.number("position", 0);
    return r;
}

db::TaskComment readTaskComment(const JsonFields& row)
{
    db::TaskComment r;
    readSyncedColumns(row, r);
    r.taskId = ownerTaskId(row);
    r.body = row.textOr("text", {});
    r.authorName = row.textOr("author_name", {});
    return r;
}

db::ProjectTask readProjectTask(const JsonFields& row)
{
    db::ProjectTask r;
    readSyncedColumns(row, r);
    r.projectId = row.text("project");
    r.title = row.text("title");
    r.doneDate = row.optionalInstant("done_date");
    r.position = row.whole("position", 0);
    r.status = row.optionalText("status");
    r.priority = row.optionalWhole("priority");
    r.description = row.optionalText("description");
    r.assigneeIds = row.optionalJsonText("assignee_ids");
    r.assignees = row.optionalJsonText("assignees");
    return r;
}

db::ProjectUpdate readProjectUpdate(const JsonFields& row)
{
    db::ProjectUpdate r;
    readSyncedColumns(row, r);
    r.projectId = row.text("project");
    r.body = row.textOr("text", {});
    r.mediaId = row.optionalText("media");
    r.authorName = row.nonEmptyText("author_name");
    return r;
}

db::ArchiveEntry readArchiveEntry(const JsonFields& row)
{
    db::ArchiveEntry r;
    readSyncedColumns(row, r);
    r.date = row.instant("date");
    r.title = row.text("title");
    r.taskType = row.textOr("task_type", QStringLiteral("text"));
    r.listName = row.textOr("list_name", {});
    r.projectId = row.optionalText("project");
    r.sourceTaskId = row.optionalText("source_task_id");
    r.space = row.textOr("space", work);
    return r;
}

db::MediaItem readMediaItem(const JsonFields& row)
{
    db::MediaItem r;
    readSyncedColumns(row, r);
    r.url = row.optionalText("url");
    r.kind = row.textOr("kind", QStringLiteral("audio"));
    r.durationMs = row.optionalWhole("duration_ms");
    r.transcriptionStatus = row.textOr("transcription_status", QStringLiteral("none"));
    r.transcript = row.textOr("transcript", {});
    r.name = row.textOr("name", {});
    return r;
}

db::Attachment readAttachment(const JsonFields& row)
{
    db::Attachment r;
    readSyncedColumns(row, r);
    r.taskId = row.optionalText("task");
    r.noteId = row.optionalText("note");
    r.kind = row.textOr("kind", QStringLiteral("link"));
    r.mediaId = row.optionalText("media");
    r.url = row.find("media_url") ? row.text("media_url") : row.textOr("url", {});
    r.title = row.textOr("title", {});
    r.size = row.number("size", 0);
    r.position = row.number("position", 0);
    return r;
}

PulledDeletion readDeletion(const JsonFields& row)
{
    return {row.text("entity"), row.text("id")};
}

const Json* entityList(const Json& answer, const char* key, Presence presence)
{
    const auto it = answer.find(key);
    if (it == answer.end() || it->is_null()) {
        if (presence == Presence::optional)
            return nullptr;
        throw SyncFormatError(
            QStringLiteral("malformed sync answer: the list \"%1\" is missing").arg(QLatin1String(key)));
    }
    if (!it->is_array())
        throw SyncFormatError(
            QStringLiteral("malformed sync answer: \"%1\" is not a list").arg(QLatin1String(key)));
    return &*it;
}

qint64 pulledSeq(const Json& answer)
{
    const auto it = answer.find("seq");
    if (it == answer.end() || !it->is_number_integer() ||
        (it->is_number_unsigned() ? it->get<quint64>() > quint64(std::numeric_limits<qint64>::max())
                                  : it->get<qint64>() < 0))
        throw SyncFormatError(
            QStringLiteral("malformed sync answer: \"seq\" must be a whole number of at least 0"));
    return it->get<qint64>();
}

} // namespace tavrik::sync
