#include "data/repository/payloads.h"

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
