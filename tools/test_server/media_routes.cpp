/*
 * Takes media uploads, transcribes audio, and serves the stored bytes back. An upload is split in
 * two: the bytes go to the files table through storeFile, while a synced "media" row keeps the
 * URL, kind, name and transcript. Transcribing again reads those bytes back and updates the same
 * row. Uploading and transcribing need a signed-in user; downloading needs the id and key from the
 * URL.
 */
#include "test_server/files.h"
#include "test_server/json_access.h"
#include "test_server/recording_transcriber.h"
#include "test_server/routes.h"
#include "test_server/rows.h"
#include "test_server/sql_values.h"
#include "platform/uuid.h"

#include <QByteArray>

#include <regex>

namespace tavrik::testserver {

namespace {

// Text fields of a multipart form are kept among the request's files, hence the file calls. An
// absent field gives nullopt, while one sent empty gives "".
std::optional<std::string> formField(const httplib::Request& request, const std::string& name)
{
    if (!request.has_file(name))
        return std::nullopt;
    return request.get_file_value(name).content;
}

// The scripted transcription when a test queued one, else what the recognizer hears in the recording.
Transcription nextTranscription(ServerContext& context, const std::string& recording)
{
    // Queued results are used up in order, one for each call. With none queued, a recording the
    // recognizer cannot read becomes "failed" with an empty transcript.
    if (context.nextTranscriptions.empty()) {
        const auto heard = transcribeRecording(recording);
        return heard ? Transcription{"done", *heard} : Transcription{"failed", ""};
    }
    Transcription next = context.nextTranscriptions.front();
    context.nextTranscriptions.pop_front();
    return next;
}

// Sets both fields together, so a new run never leaves an old transcript beside a new status.
void setTranscription(StoredRow& media, const Transcription& transcription)
{
    media.row["transcription_status"] = transcription.status;
    media.row["transcript"] = transcription.transcript;
}

// Makes its checks before storing anything, so a refused upload leaves neither a file nor a row
// behind.
void upload(Call& call)
{
    ServerContext& context = call.context;
    RowStore rows(context);
    const std::string kind = formField(call.request, "kind").value_or("");
    if (kind != "audio" && kind != "image" && kind != "video" && kind != "file")
        throw fieldError("kind", "\"" + kind + "\" is not a valid choice.");
    // An absent or empty id gets a new UUID. A client's own id is limited to the characters that
    // the download route accepts, so the file's URL can be matched later.
    std::string id = formField(call.request, "id").value_or("");
    if (id.empty())
        id = newUuidV4().toStdString();
    else if (!std::regex_match(id, std::regex("[A-Za-z0-9_-]{1,64}")))
        throw fieldError("id", "Enter a valid id.");
    // Stays null when the field is absent. Twelve digits at most always fit a long long, so stoll
    // cannot overflow; "-5" and "1.5" are refused by the pattern.
    Json duration = nullptr;
    if (const auto text = formField(call.request, "duration_ms")) {
        if (!std::regex_match(*text, std::regex("[0-9]{1,12}")))
            throw fieldError("duration_ms", "A valid integer is required.");
        duration = std::stoll(*text);
    }
    if (!call.request.has_file("file") || call.request.get_file_value("file").filename.empty())
        throw fieldError("file", "No file was submitted.");
    const auto file = call.request.get_file_value("file");
    if (file.content.empty())
        throw fieldError("file", "The submitted file is empty.");
    // Uploading again under one's own id replaces that media. An id that belongs to another user
    // is refused before its file could be overwritten.
    const auto existing = rows.find("media", id);
    if (existing && existing->ownerId != call.user())
        throw fieldError("id", "This id is already in use.");

    // Starts from the existing row when there is one, so fields not set below keep their values.
    StoredRow media = existing.value_or(StoredRow{"media", id, call.user(), {}, {{"id", id}}});
    const std::string contentType =
        file.content_type.empty() ? "application/octet-stream" : file.content_type;
    media.row["url"] = storeFile(context, id, call.user(), contentType, file.content, file.filename);
    media.row["kind"] = kind;
    media.row["duration_ms"] = duration;
    // The conditional evaluates just the chosen branch, so an image upload does not use up a
    // queued transcription.
    setTranscription(media,
                     kind == "audio" ? nextTranscription(context, file.content) : Transcription{"none", ""});
    media.row["name"] = file.filename;
    // Uploading to the id of a deleted row brings it back.
    media.deleted = false;
    rows.stamp(media, context.nowMs());
    rows.save(media);
    call.json(201, media.row);
}

// A missing, a deleted and another user's row all give the same 404, so the reply does not reveal
// which ids exist.
void retranscribe(Call& call)
{
    RowStore rows(call.context);
    auto media = rows.find("media", call.arg(1));
    if (!media || media->deleted || media->ownerId != call.user())
        throw notFound();
    if (stringAt(media->row, "kind") != "audio")
        throw badRequest("Only audio can be transcribed.");
    // When no stored file is found, the recording passed on is empty. A queued transcription still
    // takes precedence over the bytes.
    setTranscription(*media,
                     nextTranscription(call.context, storedFile(call.context, call.arg(1)).value_or("")));
    rows.stamp(*media, call.context.nowMs());
    rows.save(*media);
    call.json(200, media->row);
}

// Checks no user: the id and the file key must both match one row, so knowing the id alone gives a
// 404.
void download(Call& call)
{
    const auto file = call.context.sql().selectOne(
        QStringLiteral("SELECT content_type, content FROM files WHERE id = ? AND file_key = ?"),
        {textValue(call.arg(1)), textValue(call.arg(2))});
    if (!file)
        throw notFound();
    // The content column holds base64 text, which is decoded here. The explicit size below keeps
    // zero bytes from cutting the body short.
    const QByteArray bytes = QByteArray::fromBase64(sql::textOf(file->at(1)).toLatin1());
    call.response.status = 200;
    call.response.set_content(std::string(bytes.constData(), size_t(bytes.size())),
                              textOf(file->at(0)).c_str());
}

} // namespace

void addMediaRoutes(Router& router)
{
    router.post(api("/media/"), Access::SignedIn, upload);
    router.post(api("/media/([^/]+)/transcribe/"), Access::SignedIn, retranscribe);
    // The two captured groups become arg(1) and arg(2). The extension is optional and not
    // captured, so /files/a1/k9 and /files/a1/k9.png give the same file.
    router.get(R"(/files/([A-Za-z0-9_-]+)/([A-Za-z0-9_-]+)(?:\.[A-Za-z0-9]{1,8})?)", Access::Public,
               download);
}

} // namespace tavrik::testserver
