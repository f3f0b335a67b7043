/*
 * Converts the upload queue between its stored JSON text and entries whose fields are read out of
 * each JSON object. Writing uses only the kept object, so a change to a field must also be made in
 * stored, as rememberMedia and forgetMedia do, or it is lost on the next write.
 */
#include "data/media/pending_upload.h"

namespace tavrik::media {
namespace {

std::optional<QString> textAt(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return fromStd(it->get<std::string>());
}

// None for a missing key, null, text or a fraction such as 1.5.
std::optional<qint64> integerAt(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

} // namespace

PendingUpload PendingUpload::fromJson(const Json& object)
{
    // A missing path becomes empty text instead of an error, so the entry still loads.
    return PendingUpload{.path = textAt(object, "path").value_or(QString()),
                         .durationMs = integerAt(object, "duration_ms"),
                         .task = textAt(object, "task"),
                         .note = textAt(object, "note"),
                         .media = textAt(object, "media"),
                         .stored = object};
}

PendingUpload PendingUpload::recording(const QString& path, std::optional<qint64> durationMs,
                                       const QString& task)
{
    // Built as JSON first and read back through fromJson, so fields and stored object agree from
    // the start; an unknown duration is written as null and reads back as none.
    Json object{{"path", toStd(path)},
                {"duration_ms", durationMs ? Json(*durationMs) : Json(nullptr)},
                {"task", toStd(task)}};
    return fromJson(object);
}

bool PendingUpload::sameRecording(const PendingUpload& other) const
{
    // The media id is left out because a flush changes it between reads of the queue. Two entries
    // with the same path, task and note count as one recording.
    return path == other.path && task == other.task && note == other.note;
}

void PendingUpload::rememberMedia(const QString& mediaId)
{
    media = mediaId;
    stored["media"] = toStd(mediaId);
}

void PendingUpload::forgetMedia()
{
    media.reset();
    stored.erase("media");
}

std::vector<PendingUpload> parsePendingUploads(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    const std::optional<Json> parsed = parseJson(*text);
    if (!parsed || !parsed->is_array())
        throw PendingUploadsError(
            "Voice recordings waiting for upload cannot be read: their stored list is not a JSON array");
    std::vector<PendingUpload> entries;
    for (const Json& item : *parsed) {
        // One bad entry fails the whole list: skipping it would erase it at the next rewrite.
        if (!item.is_object())
            throw PendingUploadsError(
                "Voice recordings waiting for upload cannot be read: their stored list holds "
                "an entry that is not an object");
        entries.push_back(PendingUpload::fromJson(item));
    }
    return entries;
}

QString pendingUploadsText(const std::vector<PendingUpload>& entries)
{
    // Starts as an explicit array, so an empty queue is written in a form parsePendingUploads
    // accepts.
    Json array = Json::array();
    for (const PendingUpload& entry : entries)
        array.push_back(entry.stored);
    return dumpJson(array);
}

} // namespace tavrik::media
