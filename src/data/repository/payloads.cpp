/*
 * Turns database rows into the JSON objects that are queued for the server. payloadOf walks the
 * field list that sync::ServerFields holds for the row type and hands each field to put, whose
 * push type decides at compile time how the value is written. The functions named after a row type
 * only pick the instantiation and pass the parent key on. Stored tag ids are read in two ways:
 * leniently for payloads, and strictly in decodeTagIds, which throws.
 */
#include "data/repository/payloads.h"

#include "data/repository/note_operations.h"
#include "data/repository/repository_support.h"
#include "data/sync/server_fields.h"

#include <QDebug>
#include <QMutex>
#include <QSet>

#include <type_traits>

namespace tavrik::repo {
namespace {

namespace push = sync::push;

RepositoryError notAList(const db::Task& task)
{
    return RepositoryError(QStringLiteral("task %1: its tag ids are not a JSON list").arg(task.id));
}

// Throws only when the text does not parse. Valid JSON of another kind, such as {"a":1}, is
// returned, so the caller still has to check for a list.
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
    // Kept for the life of the process, so a damaged task is reported again after a restart. The
    // lock covers both the lookup and the insert, so two threads cannot both report the same task.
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
    // Reached both for text that does not parse and for JSON that is not a list. The elements of a
    // real list are not checked here.
    logUnreadableTagIds(task);
    return Json::array();
}

Json attendeesJson(const db::Note& note)
{
    Json attendees = Json::array();
    for (const QString& name : noteAttendees(note))
        attendees.push_back(name);
    return attendees;
}

// Only the branch for the field's push type is compiled, so record.kind has to exist only on row
// types with a LinkOnly field. OrNull sends an explicit null for a missing value, OrEmpty a
// default one. Never writes nothing, and a push type without a branch stops the build.
template <class Record, class Field>
void put(Json& data, const Record& record, const Field& field, const std::string& parentKey)
{
    using Push = decltype(field.push);
    const auto& value = record.*field.member;
    if constexpr (std::is_same_v<Push, push::AsIs>)
        data[field.key] = value;
    else if constexpr (std::is_same_v<Push, push::OrNull>)
        data[field.key] = value ? Json(*value) : Json(nullptr);
    else if constexpr (std::is_same_v<Push, push::OrEmpty>)
        data[field.key] = value.value_or(typename std::decay_t<decltype(value)>::value_type{});
    else if constexpr (std::is_same_v<Push, push::Day>)
        data[field.key] = encodeDate(value);
    else if constexpr (std::is_same_v<Push, push::Instant>)
        data[field.key] = encodeInstant(value);
    else if constexpr (std::is_same_v<Push, push::IfPresent>) {
        // A missing value leaves the key out altogether, which is not the same as sending null.
        if (value)
            data[field.key] = *value;
    } else if constexpr (std::is_same_v<Push, push::TagIds>)
        data[field.key] = tagIdsJson(record);
    else if constexpr (std::is_same_v<Push, push::Names>)
        data[field.key] = attendeesJson(record);
    else if constexpr (std::is_same_v<Push, push::LinkOnly>) {
        if (record.kind == QLatin1String("link"))
            data[field.key] = value;
    } else if constexpr (std::is_same_v<Push, push::ParentKey>)
        data[parentKey] = value;
    else
        static_assert(std::is_same_v<Push, push::Never>);
}

} // namespace

template <class Record>
Json payloadOf(const Record& record, const QString& parentKey)
{
    Json data = Json::object();
    const std::string parent = toStd(parentKey);
    // The comma fold runs left to right, so fields are written in the order of the list.
    std::apply([&](const auto&... field) { (put(data, record, field, parent), ...); },
               sync::ServerFields<Record>::fields);
    return data;
}

// The template's body is visible only in this source file, so a row type that other files pass to
// payloadOf needs an instantiation here.
template Json payloadOf(const db::Note&, const QString&);
template Json payloadOf(const db::Project&, const QString&);
template Json payloadOf(const db::Attachment&, const QString&);
template Json payloadOf(const db::ProjectUpdate&, const QString&);

Json taskData(const db::Task& task)
{
    return payloadOf(task);
}

Json listData(const db::TaskList& list)
{
    return payloadOf(list);
}

Json projectTaskData(const db::ProjectTask& projectTask)
{
    return payloadOf(projectTask);
}

Json subTaskData(const db::SubTask& item, const QString& parentKey)
{
    return payloadOf(item, parentKey);
}

Json commentData(const db::TaskComment& comment, const QString& parentKey)
{
    return payloadOf(comment, parentKey);
}

Json tagData(const db::Tag& tag)
{
    return payloadOf(tag);
}

QStringList decodeTagIds(const db::Task& task)
{
    const Json tags = parsedTagIds(task);
    if (!tags.is_array())
        throw notAList(task);
    QStringList ids;
    for (const Json& element : tags) {
        // One bad element fails the whole call: ["a", 3] throws instead of returning "a" alone.
        if (!element.is_string())
            throw RepositoryError(QStringLiteral("task %1: a tag id is not a text").arg(task.id));
        ids << fromStd(element.get<std::string>());
    }
    return ids;
}

} // namespace tavrik::repo
