#include "features/onboarding/release_notes.h"

#include "data/update/app_update.h"
#include "platform/continue_on.h"
#include "platform/http/http_client.h"
#include "platform/json.h"

#include <QPromise>

#include <cmath>
#include <memory>

namespace tavrik::ui {

namespace {

constexpr std::chrono::seconds receiveTimeout{8};

std::optional<QString> notesOf(const QByteArray& body, int build)
{
    const Json record = Json::parse(body.toStdString(), nullptr, false);
    if (!record.is_object())
        return std::nullopt;
    const auto number = record.find("build");
    if (number == record.end() || !number->is_number())
        return std::nullopt;
    if (static_cast<long long>(std::trunc(number->get<double>())) != build)
        return std::nullopt;
    const auto notes = record.find("notes");
    if (notes == record.end())
        return QString();
    if (!notes->is_string())
        return std::nullopt;
    return QString::fromStdString(notes->get<std::string>());
}

} // namespace

QFuture<std::optional<QString>> fetchReleaseNotes(const QUrl& apiBase, int build, QObject* context,
                                                  TimerFactory* timers)
{
    // A client of its own: no token goes with this request, and no refresh is tried. It must outlive
    // the continuation of its own request: freeing it from inside that continuation deadlocks on the
    // request's future, so it goes with the context or, once done, on the next turn of the event loop.
    auto* client =
        new http::HttpClient(http::HttpClient::Options{.baseUrl = apiBase, .timers = timers}, context);
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    http::HttpRequest request;
    request.path = QStringLiteral("/app/version/");
    request.timeouts.receive = receiveTimeout;
    request.timeouts.total = update::versionRecordDeadline;
    request.maxBodyBytes = update::maxVersionRecordBytes;
    const auto finish = [promise, client](std::optional<QString> notes) {
        promise->addResult(std::move(notes));
        promise->finish();
        client->deleteLater();
    };
    continueOn(
        context, client->send(request),
        [build, finish](const http::HttpResponse& response) { finish(notesOf(response.body, build)); },
        [finish](const std::exception_ptr&) { finish(std::nullopt); });
    return promise->future();
}

} // namespace tavrik::ui
