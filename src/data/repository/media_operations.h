#pragma once

#include "data/repository/repository_context.h"

namespace tavrik::repo {

// The optional parts of a new attachment: an uploaded file's media item and size.
struct NewAttachment {
    std::optional<QString> mediaId;
    qint64 size = 0;
};

// Attachments of tasks and notes, the local copies of the server's media items, and the day archive.
class MediaOperations {
public:
    using Attachments = std::vector<db::Attachment>;

    explicit MediaOperations(std::shared_ptr<RepositoryContext> context);

    // kind is "link", "image" or "file"; callers give a task id or a note id.
    QFuture<db::Attachment> createAttachment(const QString& kind, const std::optional<QString>& noteId,
                                             const std::optional<QString>& taskId, const QString& title,
                                             const QString& url, const NewAttachment& options = {});
    QFuture<void> deleteAttachment(const db::Attachment& attachment);
    // The task's attachments when a task id is given, else the note's, in the order they were added.
    // Throws std::invalid_argument when neither id is given.
    std::unique_ptr<sql::LiveQuery<Attachments>> watchAttachments(const std::optional<QString>& noteId,
                                                                  const std::optional<QString>& taskId);

    // Stores a media object as the server sent it; never queued, the server already holds it.
    // Fails before writing when the object lacks a required field or holds a malformed one.
    QFuture<db::MediaItem> upsertMedia(const Json& object);
    // The media item with that id, deleted or not.
    std::unique_ptr<sql::LiveQuery<std::optional<db::MediaItem>>> watchMedia(const QString& id);

    // The space's archive entries, the latest day first and the oldest entry first within a day.
    std::unique_ptr<sql::LiveQuery<std::vector<db::ArchiveEntry>>> watchArchive(const QString& space);

    // Reads a server media object into a row; throws RepositoryError naming the offending key.
    static db::MediaItem mediaFromServer(const Json& object);

private:
    static Json attachmentData(const db::Attachment& attachment);

    std::shared_ptr<RepositoryContext> m_context;
};

} // namespace tavrik::repo
