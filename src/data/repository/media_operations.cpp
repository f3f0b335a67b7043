/*
 * Stores attachments and media items and offers live queries over them and over the archive.
 * Attachments originate here, so their writes are also queued, while media items arrive from the
 * server and are only stored. A server object passes through the small readers below, which throw
 * at the first bad key, so a row comes into being only when every field has been accepted.
 */
#include "data/repository/media_operations.h"

#include "data/repository/payloads.h"
#include "platform/uuid.h"

namespace tavrik::repo {
namespace {

// An empty text counts as no id, so both std::nullopt and "" give false.
bool given(const std::optional<QString>& id)
{
    return id && !id->isEmpty();
}

// Being noreturn, it lets the readers use their value right after the check: past a call to
// malformed the pointer is known to be set and of the right type.
[[noreturn]] void malformed(const char* key, const QString& problem)
{
    throw RepositoryError(QStringLiteral("media object: \"%1\" %2").arg(QLatin1String(key), problem));
}

// A key that is absent and a key holding null are the same to the reader.
const Json* field(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // Points into the caller's object, so it may be used only while that object lives and is
    // unchanged.
    return &*it;
}

// Null is refused like a missing key, but an empty text is accepted: only the type is checked, not
// the content.
QString requiredText(const Json& object, const char* key)
{
    const Json* value = field(object, key);
    if (!value || !value->is_string())
        malformed(key, QStringLiteral("is missing or not a text"));
    return fromStd(value->get<std::string>());
}

// Absence and a wrong type are kept apart: {"url": null} gives no value, while {"url": 5} throws
// instead of passing for an absent url.
std::optional<QString> optionalText(const Json& object, const char* key)
{
    const Json* value = field(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        malformed(key, QStringLiteral("is not a text"));
    return fromStd(value->get<std::string>());
}

// Only whole JSON numbers pass: 1500 is read, while 1500.5 or the text "1500" throws.
std::optional<qint64> optionalInteger(const Json& object, const char* key)
{
    const Json* value = field(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_integer())
        malformed(key, QStringLiteral("is not an integer"));
    return value->get<qint64>();
}

// The server's ISO-8601 text, as an instant read back in local time.
QDateTime instant(const char* key, const QString& text)
{
    // An unreadable text gives an invalid QDateTime rather than an exception, so it has to be
    // tested before it can reach a row.
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        malformed(key, QStringLiteral("is not an ISO-8601 time: %1").arg(text));
    // The moment stays the same and only its expression changes: 10:00Z reads as 12:00 on a
    // machine two hours ahead of UTC.
    return parsed.toLocalTime();
}

} // namespace

MediaOperations::MediaOperations(std::shared_ptr<RepositoryContext> context)
    : m_context(std::move(context))
{
}

Json MediaOperations::attachmentData(const db::Attachment& attachment)
{
    return payloadOf(attachment);
}

QFuture<db::Attachment> MediaOperations::createAttachment(const QString& kind,
                                                          const std::optional<QString>& noteId,
                                                          const std::optional<QString>& taskId,
                                                          const QString& title, const QString& url,
                                                          const NewAttachment& options)
{
    // The parameters are references, and the result is a future, so the lambda holds its own
    // copies for when the job runs.
    return m_context->write(
        [kind, noteId, taskId, title, url, options](RepositoryContext& context, sql::Connection& db) {
            // Read once, so that both timestamps, the position and the queue entry agree.
            const QDateTime now = context.now();
            const db::Attachment attachment{
                .id = newUuidV4(),
                .createdAt = now,
                .updatedAt = now,
                .taskId = taskId,
                .noteId = noteId,
                .kind = kind,
                .mediaId = options.mediaId,
                .url = url,
                .title = title,
                .size = options.size,
                // Seconds since the epoch keep an owner's attachments in the order they were added.
                .position = now.toSecsSinceEpoch(),
            };
            sql::insert<db::AttachmentsTable>(db, attachment);
            RepositoryContext::enqueue(db, entity::attachment, attachment.id, op::upsert,
                                       attachmentData(attachment), now);
            return attachment;
        });
}

QFuture<void> MediaOperations::deleteAttachment(const db::Attachment& attachment)
{
    return m_context->write([attachment](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        // Soft deletion: the row is written from the caller's copy with both times set, and
        // watchAttachments then leaves it out.
        RepositoryContext::replaceRow<db::AttachmentsTable>(
            db, attachment.copyWith({.updatedAt = now, .deletedAt = now}));
        RepositoryContext::enqueueDelete(db, entity::attachment, attachment.id, now);
    });
}

std::unique_ptr<sql::LiveQuery<MediaOperations::Attachments>>
MediaOperations::watchAttachments(const std::optional<QString>& noteId, const std::optional<QString>& taskId)
{
    // Thrown directly to the caller, before any query is made, and not through the returned
    // object.
    if (!given(noteId) && !given(taskId))
        throw std::invalid_argument("watchAttachments needs a task id or a note id");
    // When both ids are given the task wins and the note id is ignored.
    const bool ofTask = given(taskId);
    const QString ownerId = ofTask ? *taskId : *noteId;
    // Only the column name is put into the SQL text, and it is one of two fixed words; the id
    // itself is bound. Positions count whole seconds, so attachments added within the same second
    // tie, and created_at decides between them.
    return sql::watchRows<db::AttachmentsTable>(
        m_context->store(),
        {.where = QStringLiteral("deleted_at IS NULL AND %1 = ?")
                      .arg(ofTask ? QStringLiteral("task_id") : QStringLiteral("note_id")),
         .args = {ownerId},
         .orderBy = {{QStringLiteral("position")}, {QStringLiteral("created_at")}}});
}

db::MediaItem MediaOperations::mediaFromServer(const Json& object)
{
    // Checked first so that the error speaks of the whole value instead of a key that could not be
    // found in it.
    if (!object.is_object())
        throw RepositoryError(QStringLiteral("media object: not a JSON object"));
    // Read ahead of the row because it is converted to a time only when present; an item that
    // isn't deleted has no text to parse.
    const std::optional<QString> deletedAt = optionalText(object, "deleted_at");
    // The fields are read in the order written, so the first bad one is reported: an object
    // lacking both id and kind names id. A missing status becomes "none", and a missing transcript
    // or name an empty text, while url and duration stay unset.
    return db::MediaItem{
        .id = requiredText(object, "id"),
        .createdAt = instant("created_at", requiredText(object, "created_at")),
        .updatedAt = instant("updated_at", requiredText(object, "updated_at")),
        .deletedAt = deletedAt ? std::optional(instant("deleted_at", *deletedAt)) : std::nullopt,
        .url = optionalText(object, "url"),
        .kind = requiredText(object, "kind"),
        .durationMs = optionalInteger(object, "duration_ms"),
        .transcriptionStatus = optionalText(object, "transcription_status").value_or(QStringLiteral("none")),
        .transcript = optionalText(object, "transcript").value_or(QString()),
        .name = optionalText(object, "name").value_or(QString()),
    };
}

QFuture<db::MediaItem> MediaOperations::upsertMedia(const Json& object)
{
    return m_context->write([object](RepositoryContext&, sql::Connection& db) {
        // The whole object is read before the table is touched, so a malformed one leaves an
        // earlier copy of the item as it was.
        const db::MediaItem item = mediaFromServer(object);
        // Keyed on an item that may already be here: the server can send the same one again, for
        // instance once its transcript is ready, and the row is updated.
        sql::insertOrUpdate<db::MediaItemsTable>(db, item);
        return item;
    });
}

std::unique_ptr<sql::LiveQuery<std::optional<db::MediaItem>>> MediaOperations::watchMedia(const QString& id)
{
    return m_context->watch<std::optional<db::MediaItem>>(
        {db::MediaItemsTable::info().name}, [id](RepositoryContext&, sql::Connection& db) {
            return sql::selectById<db::MediaItemsTable>(db, id);
        });
}

std::unique_ptr<sql::LiveQuery<std::vector<db::ArchiveEntry>>>
MediaOperations::watchArchive(const QString& space)
{
    // The true after date makes it descending; created_at has none and so ascends within a day.
    return sql::watchRows<db::ArchiveEntriesTable>(
        m_context->store(), {.where = QStringLiteral("deleted_at IS NULL AND space = ?"),
                             .args = {space},
                             .orderBy = {{QStringLiteral("date"), true}, {QStringLiteral("created_at")}}});
}

} // namespace tavrik::repo
