/*
 * Builds the HTTP request for each server call and returns the answer as a QFuture. Small helpers
 * assemble method, path, query and body. Most calls then go through sendForObject, sendForList or
 * sendForNothing, while those that need another decoding or a further step use send and attach
 * their own continuation. Sign-in answers pass through startSession before the caller's future
 * finishes. Calls with an id in the path build their request inside guarded.
 */
#include "data/api/api_client.h"

#include "data/api/api_decode.h"
#include "platform/http/future_support.h"
#include "platform/http/url_rules.h"

#include <QDir>
#include <QUuid>

namespace tavrik::api {
namespace {

using http::guarded;
using http::HttpRequest;
using http::HttpResponse;
using http::Method;

// The body defaults to an empty http::Body, which the calls without a payload rely on. Path and
// body are taken by value and moved on, so a large form is not copied again here.
HttpRequest call(Method method, QString path, http::Body body = {})
{
    HttpRequest request;
    request.method = method;
    request.path = std::move(path);
    request.body = std::move(body);
    return request;
}

HttpRequest get(QString path, QList<QPair<QString, QString>> query = {})
{
    // The query stays apart from the path as plain pairs, so callers hand over raw values and do
    // not join them with "?" or "&" themselves.
    HttpRequest request = call(Method::Get, std::move(path));
    request.query = std::move(query);
    return request;
}

// Ids go into the path as single encoded segments, so no id can reach another endpoint.
QString withId(const QString& head, const QString& id, const QString& tail = QStringLiteral("/"))
{
    // Head "/media/", id "42" and tail "/transcribe/" give "/media/42/transcribe/". No slash is
    // added here, so the head must end with one and the tail must begin with one.
    return head + http::pathSegment(id) + tail;
}

QString withNumber(const QString& head, qint64 id, const QString& tail = QStringLiteral("/"))
{
    // Decimal digits need no encoding. The head may itself come from withId, as in
    // removeProjectMember.
    return head + QString::number(id) + tail;
}

QString requireToken(const Json& answer, const char* key)
{
    // requireText lets an empty string through, so emptiness is tested here: an empty token counts
    // as a malformed answer and does not reach startSession.
    const QString token = requireText(answer, key);
    if (token.isEmpty())
        throw ApiFormatError();
    return token;
}

bool isTrue(const Json& object, const char* key)
{
    // Only a JSON true passes; a missing key, null, the number 1 and the text "true" all count as
    // false. The type test must stay before get<bool>, which throws on another type.
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

} // namespace

// Sync

QFuture<std::shared_ptr<const Json>> ApiClient::push(const QByteArray& body)
{
    // The body is JSON text already, so it is wrapped in JsonText and not parsed into a Json value
    // first.
    HttpRequest request = call(Method::Post, QStringLiteral("/sync/"), http::JsonText{body});
    request.timeouts = m_timeouts.sync;
    request.maxBodyBytes = maxSyncAnswerBytes;
    // Launch::Async puts the parsing on a pool thread, so a large answer does not hold up the
    // thread that finishes the request. The lambda captures nothing and so does not depend on this
    // client still existing.
    return send(std::move(request)).then(QtFuture::Launch::Async, [](const HttpResponse& response) {
        return decodeLargeObject(response);
    });
}

QFuture<std::shared_ptr<const http::KeptBody>> ApiClient::pull(qint64 since)
{
    HttpRequest request = get(QStringLiteral("/sync/"), {{QStringLiteral("since"), QString::number(since)}});
    request.timeouts = m_timeouts.sync;
    // The pattern has to match the file names built below. With another prefix there, files left
    // by earlier pulls would not be matched here.
    http::removeAbandonedBodies(QDir::temp(), QStringLiteral("tavrik-pull-*"),
                                QDateTime::currentDateTimeUtc());
    // A fresh UUID for each pull keeps two pulls, even from two running programs, from writing to
    // the same file.
    const QString path = QDir::temp().filePath(
        QStringLiteral("tavrik-pull-%1.json").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    request.saveTo = http::SaveTo{.path = path, .maxBytes = maxSyncAnswerBytes, .isAnswer = true};
    // The response is ignored because its body went to the file. The path is captured by value,
    // since the local is gone when the answer arrives. A failed request skips this step, so it
    // makes no KeptBody.
    return send(std::move(request)).then([path](const HttpResponse&) {
        return http::KeptBody::inFile(path);
    });
}

// Sign-in and account

QFuture<bool> ApiClient::finishSignIn(HttpRequest request)
{
    // With this as context the continuation runs on this object's thread and is dropped if the
    // object is destroyed first, which the captured pointer needs. unwrap then turns the future of
    // a future into a plain one.
    return send(std::move(request))
        .then(this,
              [this](HttpResponse response) {
                  const Json answer = decodeObject(response);
                  // Both tokens are read before startSession is called, so an answer that lacks
                  // either one fails without starting a session.
                  const QString access = requireToken(answer, "access");
                  const QString refresh = requireToken(answer, "refresh");
                  const bool created = isTrue(answer, "created");
                  // The caller gets the flag only after startSession has finished; if that fails,
                  // the failure is passed on instead.
                  return startSession(access, refresh).then([created] { return created; });
              })
        .unwrap();
}

QFuture<bool> ApiClient::loginWithGoogle(const QString& idToken, const QString& timezone, int tzOffset)
{
    // Each inner pair of braces is a key with its value, and together they make one JSON object.
    // The offset goes as a number, the other two as text.
    return finishSignIn(
        call(Method::Post, QStringLiteral("/auth/google/"),
             Json{{"id_token", toStd(idToken)}, {"timezone", toStd(timezone)}, {"tz_offset", tzOffset}}));
}

QFuture<Json> ApiClient::startEmailLogin(const QString& email, const QString& timezone, int tzOffset)
{
    // Unlike loginWithGoogle, this starts no session: the answer goes back to the caller, and a
    // session begins in emailLoginStatus or verifyEmailCode.
    return sendForObject(call(Method::Post, QStringLiteral("/auth/email/start/"),
                              Json{{"email", toStd(email)},
                                   {"client", "windows"},
                                   {"timezone", toStd(timezone)},
                                   {"tz_offset", tzOffset}}));
}

QFuture<QString> ApiClient::emailLoginStatus(const QString& session)
{
    // Asks once and does not repeat; a caller waiting for the sign-in has to call again.
    return send(get(QStringLiteral("/auth/email/status/"), {{QStringLiteral("session"), session}}))
        .then(this,
              [this](HttpResponse response) -> QFuture<QString> {
                  const Json answer = decodeObject(response);
                  // A missing or null status reads as "expired". A status of another type, such as
                  // a number, still fails in requireText.
                  QString status = QStringLiteral("expired");
                  const auto found = answer.find("status");
                  if (found != answer.end() && !found->is_null())
                      status = requireText(answer, "status");
                  // Tokens are looked for only with "done". Any other text goes back as it came,
                  // in a future that is already finished.
                  if (status != QLatin1String("done"))
                      return QtFuture::makeReadyFuture(status);
                  const QString access = requireToken(answer, "access");
                  const QString refresh = requireToken(answer, "refresh");
                  // "done" is reported only after startSession has finished, so the caller does
                  // not hear of the sign-in before the session is in place.
                  return startSession(access, refresh).then([status] { return status; });
              })
        .unwrap();
}

QFuture<bool> ApiClient::verifyEmailCode(const QString& email, const QString& code)
{
    // The result is the answer's "created" flag, so false does not mean that the code was refused.
    return finishSignIn(call(Method::Post, QStringLiteral("/auth/email/verify/"),
                             Json{{"email", toStd(email)}, {"code", toStd(code)}}));
}

QFuture<Json> ApiClient::me()
{
    return sendForObject(get(QStringLiteral("/auth/me/")));
}

QFuture<void> ApiClient::updateMe(const Json& partial)
{
    // The object goes out as the caller built it, so its keys must be the server's own field
    // names.
    return sendForNothing(call(Method::Patch, QStringLiteral("/auth/me/"), partial));
}

QFuture<Json> ApiClient::uploadAvatar(const QString& filePath)
{
    return sendForObject(call(Method::Post, QStringLiteral("/auth/me/avatar/"),
                              http::MultipartForm().addFile("file", filePath)));
}

QFuture<void> ApiClient::deleteAvatar()
{
    return sendForNothing(call(Method::Delete, QStringLiteral("/auth/me/avatar/")));
}

QFuture<std::vector<Json>> ApiClient::listApiKeys()
{
    return sendForList(get(QStringLiteral("/auth/api-keys/")));
}

QFuture<Json> ApiClient::createApiKey(const QString& name)
{
    // Both pairs of braces are needed: with a single pair the value would be the array ["name",
    // ...] and not an object.
    return sendForObject(call(Method::Post, QStringLiteral("/auth/api-keys/"), Json{{"name", toStd(name)}}));
}

QFuture<void> ApiClient::deleteApiKey(const QString& keyId)
{
    // withId runs inside the lambda, so anything thrown while the path is built is raised within
    // guarded. The captures are references, which holds only as long as guarded calls the lambda
    // before it returns.
    return guarded([&] {
        return sendForNothing(call(Method::Delete, withId(QStringLiteral("/auth/api-keys/"), keyId)));
    });
}

// Media, text extraction and speech

QFuture<Json> ApiClient::uploadMedia(const QString& filePath, const QString& kind, std::optional<QString> id,
                                     std::optional<qint64> durationMs)
{
    http::MultipartForm form;
    // An absent id or duration leaves its field out of the form instead of sending an empty one.
    // Form fields are text, so a duration of 1500 is sent as "1500".
    if (id)
        form.addField(QStringLiteral("id"), *id);
    form.addField(QStringLiteral("kind"), kind);
    if (durationMs)
        form.addField(QStringLiteral("duration_ms"), QString::number(*durationMs));
    form.addFile(QStringLiteral("file"), filePath);
    HttpRequest request = call(Method::Post, QStringLiteral("/media/"), std::move(form));
    request.timeouts = m_timeouts.mediaUpload;
    return sendForObject(std::move(request));
}

QFuture<Json> ApiClient::retranscribe(const QString& mediaId)
{
    return guarded([&] {
        return sendForObject(
            call(Method::Post, withId(QStringLiteral("/media/"), mediaId, QStringLiteral("/transcribe/"))));
    });
}

QFuture<std::vector<Json>> ApiClient::extractTasks(const QString& text)
{
    return send(call(Method::Post, QStringLiteral("/ai/extract/"), Json{{"text", toStd(text)}}))
        .then([](HttpResponse response) {
            const Json answer = decodeObject(response);
            const auto tasks = answer.find("tasks");
            // A missing "tasks" key is an error and not an empty result; {"tasks": []} is what
            // gives an empty vector.
            if (tasks == answer.end())
                throw ApiFormatError();
            return objectList(*tasks);
        });
}

QFuture<QByteArray> ApiClient::tts(const QString& text, std::optional<QString> voice)
{
    Json body{{"text", toStd(text)}};
    // Without a voice the key is left out of the body, not sent as null.
    if (voice)
        body["voice"] = toStd(*voice);
    HttpRequest request = call(Method::Post, QStringLiteral("/tts/"), std::move(body));
    request.timeouts = m_timeouts.speech;
    request.maxBodyBytes = maxDownloadBytes;
    // The answer is bytes and not JSON. decodeBytes turns an empty body into an error, so the
    // caller does not receive an empty array as a success.
    return send(std::move(request)).then([](HttpResponse response) { return decodeBytes(response); });
}

QFuture<Json> ApiClient::ttsVoices()
{
    return sendForObject(get(QStringLiteral("/tts/voices/")));
}

// Organisation and people

QFuture<std::vector<Json>> ApiClient::people()
{
    return sendForList(get(QStringLiteral("/people/")));
}

QFuture<Json> ApiClient::org()
{
    return sendForObject(get(QStringLiteral("/org/")));
}

QFuture<std::vector<Json>> ApiClient::orgMembers()
{
    return sendForList(get(QStringLiteral("/org/members/")));
}

QFuture<std::vector<Json>> ApiClient::orgDepartments()
{
    return sendForList(get(QStringLiteral("/org/departments/")));
}

QFuture<Json> ApiClient::departmentOverview(const QString& departmentId)
{
    // The id is a middle segment here: "d1" gives "/org/departments/d1/overview/".
    return guarded([&] {
        return sendForObject(
            get(withId(QStringLiteral("/org/departments/"), departmentId, QStringLiteral("/overview/"))));
    });
}

// Projects

QFuture<Json> ApiClient::projectMembers(const QString& projectId)
{
    return guarded([&] {
        return sendForObject(
            get(withId(QStringLiteral("/projects/"), projectId, QStringLiteral("/members/"))));
    });
}

QFuture<Json> ApiClient::addProjectMember(const QString& projectId, qint64 userId,
                                          std::optional<QString> department)
{
    return guarded([&] {
        // The user goes as a JSON number and the department as text; the department's key is
        // present only when one is given.
        Json body{{"user", userId}};
        if (department)
            body["department"] = toStd(*department);
        return sendForObject(
            call(Method::Post, withId(QStringLiteral("/projects/"), projectId, QStringLiteral("/members/")),
                 std::move(body)));
    });
}

QFuture<Json> ApiClient::removeProjectMember(const QString& projectId, qint64 memberId)
{
    return guarded([&] {
        // Built in two steps: project "p1" gives "/projects/p1/members/", and member 7 then makes
        // it "/projects/p1/members/7/".
        const QString members = withId(QStringLiteral("/projects/"), projectId, QStringLiteral("/members/"));
        return sendForObject(call(Method::Delete, withNumber(members, memberId)));
    });
}

// Sharing and public links

QFuture<std::vector<Json>> ApiClient::listShares(std::optional<QString> listId,
                                                 std::optional<QString> projectId)
{
    // The filters are independent: both may be sent, and with neither the query stays empty.
    QList<QPair<QString, QString>> query;
    if (listId)
        query.append({QStringLiteral("list"), *listId});
    if (projectId)
        query.append({QStringLiteral("project"), *projectId});
    return sendForList(get(QStringLiteral("/shares/"), std::move(query)));
}

QFuture<Json> ApiClient::createShare(const NewShare& share)
{
    // Only the fields that are set become keys, while the role is sent in every case. Which
    // combination of target and recipient makes sense is left to the caller.
    Json body = Json::object();
    if (share.listId)
        body["list"] = toStd(*share.listId);
    if (share.projectId)
        body["project"] = toStd(*share.projectId);
    if (share.email)
        body["email"] = toStd(*share.email);
    if (share.userId)
        body["user"] = *share.userId;
    body["role"] = toStd(share.role);
    return sendForObject(call(Method::Post, QStringLiteral("/shares/"), std::move(body)));
}

QFuture<void> ApiClient::updateShare(const QString& shareId, const QString& role)
{
    return guarded([&] {
        return sendForNothing(
            call(Method::Patch, withId(QStringLiteral("/shares/"), shareId), Json{{"role", toStd(role)}}));
    });
}

QFuture<void> ApiClient::deleteShare(const QString& shareId)
{
    return guarded(
        [&] { return sendForNothing(call(Method::Delete, withId(QStringLiteral("/shares/"), shareId))); });
}

QFuture<std::vector<Json>> ApiClient::invitations()
{
    return sendForList(get(QStringLiteral("/shares/invitations/")));
}

QFuture<void> ApiClient::respondInvitation(const QString& shareId, bool accept)
{
    return guarded([&] {
        // The choice lies in the last path segment and there is no body: share "s1" with false
        // posts to "/shares/s1/decline/".
        const QString answer = accept ? QStringLiteral("/accept/") : QStringLiteral("/decline/");
        return sendForNothing(call(Method::Post, withId(QStringLiteral("/shares/"), shareId, answer)));
    });
}

QFuture<std::vector<Json>> ApiClient::listPublicLinks(const QString& kind, const QString& targetId)
{
    // The target id is a query value and not part of the path, so neither withId nor guarded is
    // used.
    return sendForList(get(QStringLiteral("/public-links/"),
                           {{QStringLiteral("kind"), kind}, {QStringLiteral("target"), targetId}}));
}

QFuture<Json> ApiClient::createPublicLink(const QString& kind, const QString& targetId, const QString& linkId)
{
    // The caller supplies the new link's id. All three parameters are QString, so the compiler
    // does not notice swapped arguments: the order is kind, target, link.
    return sendForObject(
        call(Method::Post, QStringLiteral("/public-links/"),
             Json{{"id", toStd(linkId)}, {"kind", toStd(kind)}, {"target", toStd(targetId)}}));
}

QFuture<void> ApiClient::deletePublicLink(const QString& linkId)
{
    return guarded([&] {
        return sendForNothing(call(Method::Delete, withId(QStringLiteral("/public-links/"), linkId)));
    });
}

// Activity

QFuture<std::vector<Json>> ApiClient::activity(const ActivityQuery& query)
{
    QList<QPair<QString, QString>> items;
    if (query.listId)
        items.append({QStringLiteral("list"), *query.listId});
    if (query.projectId)
        items.append({QStringLiteral("project"), *query.projectId});
    if (query.taskId)
        items.append({QStringLiteral("task"), *query.taskId});
    // The limit is sent with each request, whether or not a filter is set, so callers cannot ask
    // for another number of entries.
    items.append({QStringLiteral("limit"), QStringLiteral("50")});
    return sendForList(get(QStringLiteral("/activity/"), std::move(items)));
}

// Google Calendar

QFuture<Json> ApiClient::gcalStatus()
{
    return sendForObject(get(QStringLiteral("/integrations/gcal/")));
}

QFuture<Json> ApiClient::gcalConnect(const Json& authorization)
{
    // The authorization object is passed through unchanged as the body.
    return sendForObject(call(Method::Post, QStringLiteral("/integrations/gcal/connect/"), authorization));
}

QFuture<void> ApiClient::gcalSetEnabled(bool enabled)
{
    // Status, switching and disconnecting share this path; only the method tells them apart.
    return sendForNothing(
        call(Method::Patch, QStringLiteral("/integrations/gcal/"), Json{{"enabled", enabled}}));
}

QFuture<Json> ApiClient::gcalSyncNow()
{
    return sendForObject(call(Method::Post, QStringLiteral("/integrations/gcal/sync/")));
}

QFuture<void> ApiClient::gcalDisconnect()
{
    return sendForNothing(call(Method::Delete, QStringLiteral("/integrations/gcal/")));
}

} // namespace tavrik::api
