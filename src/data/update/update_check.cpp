/*
 * Fetches the version record once and turns the answer into an optional update. checkForUpdate
 * returns its future at once; later one of two continuations, for an answer or for an error, calls
 * finish, which delivers the result and schedules the client's deletion. A failed request becomes
 * an empty result, so the caller sees no exception from it.
 */
#include "data/update/update_check.h"

#include "platform/continue_on.h"
#include "platform/error_text.h"
#include "platform/http/http_client.h"

#include <QDebug>
#include <QPromise>

namespace tavrik::update {

namespace {

constexpr std::chrono::seconds checkReceiveTimeout{10};

} // namespace

QFuture<std::optional<AppUpdate>> checkForUpdate(const QUrl& apiBase, qint64 localBuild, QObject* context,
                                                 TimerFactory* timers)
{
    // Freed on a later turn: deleting a client inside its own request's continuation deadlocks.
    auto* client =
        new http::HttpClient(http::HttpClient::Options{.baseUrl = apiBase, .timers = timers}, context);
    // Shared because both continuations hold their own copy of finish, while a QPromise can only
    // be moved.
    auto promise = std::make_shared<QPromise<std::optional<AppUpdate>>>();
    promise->start();
    http::HttpRequest request;
    request.path = QStringLiteral("/app/version/");
    request.timeouts.receive = checkReceiveTimeout;
    request.timeouts.total = versionRecordDeadline;
    request.maxBodyBytes = maxVersionRecordBytes;
    const auto finish = [promise, client](std::optional<AppUpdate> update) {
        promise->addResult(std::move(update));
        promise->finish();
        client->deleteLater();
    };
    continueOn(
        context, client->send(request),
        [localBuild, finish](const http::HttpResponse& response) {
            finish(appUpdateFrom(response.body, localBuild));
        },
        [finish](const std::exception_ptr& error) {
            qDebug().noquote() << QStringLiteral("update check: ") + errorText(error);
            finish(std::nullopt);
        });
    return promise->future();
}

} // namespace tavrik::update
