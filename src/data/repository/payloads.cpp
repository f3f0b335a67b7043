#include "data/repository/payloads.h"

#include "data/repository/note_operations.h"
#include "data/repository/repository_support.h"

#include <QDebug>
#include <QMutex>
#include <QSet>

namespace tavrik::repo {
namespace {

QString textOrEmpty(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

RepositoryError notAList(const db::Task& task)
{
    return RepositoryError(QStringLiteral("task %1: its tag ids are not a JSON list").arg(task.id));
}

Json parsedTagIds(const db::Task& task)
{
    std::optional<Json> tags = parseJson(task.tagIds);
    if (!tags)
        throw notAList(task);
    return std::move(*tags);
}

// Says once per task that its tag ids cannot be read, however often the task is written.
void logUnreadableTagIds(const db::Task& task)
{
    static QMutex mutex;
    static QSet<QString> told;
    const QMutexLocker lock(&mutex);
    if (told.contains(task.id))
        return;
    told.insert(task.id);
    qDebug().noquote() << "task payload: tag ids of task" << task.id << "are not a JSON list; sent as none";
}

// Tag ids that are not a JSON list name no tag: the task goes out with none rather than not at all, so
// that a damaged row can still be ticked, moved, reordered, deleted and restored.
Json tagIdsJson(const db::Task& task)
{
    std::optional<Json> tags = parseJson(task.tagIds);
    if (tags && tags->is_array())
        return std::move(*tags);
    logUnreadableTagIds(task);
    return Json::array();
}

} // namespace

Json taskData(const db::Task& task)
{
    Json data = Json::object();
    data["list"] = task.listId;
    data["title"] = task.title;
    data["type"] = task.type;
    data["transcript"] = task.transcript;
    data["done"] = task.done;
    data["done_at"] = encodeInstant(task.doneAt);
    data["scheduled_date"] = encodeDate(task.scheduledDate);
    data["carried_since"] = encodeDate(task.carriedSince);
    data["is_recurring"] = task.isRecurring;
    data["recurrence"] = task.recurrence;
    data["recur_weekday"] = task.recurWeekday ? Json(*task.recurWeekday) : Json(nullptr);
    data["reminder_at"] = encodeInstant(task.reminderAt);
    data["reminder_time"] = textOrEmpty(task.reminderTime);
    data["position"] = task.position;
    data["color"] = task.color;
    data["priority"] = task.priority;
    data["source"] = textOrEmpty(task.source);
    data["assignee"] = textOrEmpty(task.assignee);
    data["assignees"] = textOrEmpty(task.assignees);
    data["description"] = textOrEmpty(task.description);
    data["focused"] = task.focused.value_or(false);
    data["tags"] = tagIdsJson(task);
    data["media"] = textOrNull(task.mediaId);
    data["ref_task"] = textOrNull(task.refTaskId);
    data["ref_project_task"] = textOrNull(task.refProjectTaskId);
    return data;
}

Json listData(const db::TaskList& list)
{
    Json data = Json::object();
    data["name"] = list.name;
    data["color"] = list.color;
    data["position"] = list.position;
    data["archived"] = list.archived;
    data["project"] = textOrNull(list.projectId);
    data["project_main"] = list.projectMain.value_or(false);
    data["space"] = list.space;
    return data;
}

Json projectTaskData(const db::ProjectTask& projectTask)
{
    Json data = Json::object();
    data["project"] = projectTask.projectId;
    data["title"] = projectTask.title;
    data["done_date"] = encodeDate(projectTask.doneDate);
    data["position"] = projectTask.position;
    data["status"] = textOrEmpty(projectTask.status);
    data["priority"] = projectTask.priority.value_or(0);
    data["description"] = textOrEmpty(projectTask.description);
    // Sent as the stored text, not decoded: the server reads it that way.
    data["assignee_ids"] = textOrEmpty(projectTask.assigneeIds);
    return data;
}

Json subTaskData(const db::SubTask& item, const QString& parentKey)
{
    Json data = Json::object();
    data[toStd(parentKey)] = item.taskId;
    data["title"] = item.title;
    data["done"] = item.done;
    data["position"] = item.position;
    return data;
}

Json commentData(const db::TaskComment& comment, const QString& parentKey)
{
    Json data = Json::object();
    data[toStd(parentKey)] = comment.taskId;
    data["text"] = comment.body;
    return data;
}

Json tagData(const db::Tag& tag)
{
    Json data = Json::object();
    data["name"] = tag.name;
    return data;
}

Json noteData(const db::Note& note)
{
    Json attendees = Json::array();
    for (const QString& name : noteAttendees(note))
        attendees.push_back(name);

    Json data = Json::object();
    data["title"] = note.title;
    data["body"] = note.body;
    data["is_voice"] = note.isVoice;
    data["reminder_at"] = encodeInstant(note.reminderAt);
    data["color"] = note.color;
    data["media"] = textOrNull(note.mediaId);
    data["archived"] = note.archived;
    data["pinned"] = note.pinned;
    data["project"] = textOrNull(note.projectId);
    data["space"] = note.space;
    data["kind"] = note.kind;
    data["meeting_at"] = encodeInstant(note.meetingAt);
    data["duration_s"] = note.durationS ? Json(*note.durationS) : Json(nullptr);
    data["attendees"] = std::move(attendees);
    return data;
}

Json projectData(const db::Project& project)
{
    Json data = Json::object();
    data["name"] = project.name;
    data["description"] = project.description;
    data["start_date"] = isoDate(project.startDate);
    data["deadline"] = encodeDate(project.deadline);
    data["status"] = project.status;
    data["paused_until"] = encodeDate(project.pausedUntil);
    data["color"] = project.color;
    data["space"] = project.space;
    data["pinned"] = project.pinned.value_or(false);
    data["position"] = project.position.value_or(0);
    // Sent as the stored text, not decoded: the server reads it that way.
    data["task_statuses"] = project.taskStatuses.value_or(QString());
    return data;
}

Json attachmentData(const db::Attachment& attachment)
{
    Json data = Json::object();
    if (attachment.taskId)
        data["task"] = *attachment.taskId;
    if (attachment.noteId)
        data["note"] = *attachment.noteId;
    data["kind"] = attachment.kind;
    if (attachment.mediaId)
        data["media"] = *attachment.mediaId;
    // An uploaded file's URL belongs to its media object; only a link's address is the attachment's own.
    if (attachment.kind == QLatin1String("link"))
        data["url"] = attachment.url;
    data["title"] = attachment.title;
    data["size"] = attachment.size;
    data["position"] = attachment.position;
    return data;
}

Json projectUpdateData(const db::ProjectUpdate& update)
{
    Json data = Json::object();
    data["project"] = update.projectId;
    data["text"] = update.body;
    data["media"] = update.mediaId ? Json(*update.mediaId) : Json(nullptr);
    return data;
}

QStringList decodeTagIds(const db::Task& task)
{
    const Json tags = parsedTagIds(task);
    if (!tags.is_array())
        throw notAList(task);
    QStringList ids;
    for (const Json& element : tags) {
        if (!element.is_string())
            throw RepositoryError(QStringLiteral("task %1: a tag id is not a text").arg(task.id));
        ids << fromStd(element.get<std::string>());
    }
    return ids;
}

} // namespace tavrik::repo
