#pragma once

#include "platform/json.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace tavrik::media {

// The stored queue cannot be read: adding to it or uploading from it would lose what it holds.
class PendingUploadsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One queued recording and the task or note that receives it. The stored object is kept whole, so
// a rewrite of the queue keeps keys that this version does not know.
struct PendingUpload {
    QString path;
    std::optional<qint64> durationMs;
    std::optional<QString> task;
    std::optional<QString> note;
    // The server's media item once the file went up, so that a retry does not upload it again.
    std::optional<QString> media;
    Json stored = Json::object();

    static PendingUpload fromJson(const Json& object);
    static PendingUpload recording(const QString& path, std::optional<qint64> durationMs,
                                   const QString& task);

    // Whether both stand for the same queued recording, whatever a flush has noted on either since.
    bool sameRecording(const PendingUpload& other) const;
    void rememberMedia(const QString& mediaId);
    void forgetMedia();
};

// The queue from its stored text; absent or empty text is an empty queue. Throws PendingUploadsError
// when the text is not a JSON array of objects.
std::vector<PendingUpload> parsePendingUploads(const std::optional<QString>& text);
QString pendingUploadsText(const std::vector<PendingUpload>& entries);

} // namespace tavrik::media
