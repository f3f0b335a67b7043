#include "features/media/image_lookups.h"

#include "data/api/api_client.h"
#include "data/media/media_cache.h"
#include "platform/continue_on.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QPromise>

#include <map>

namespace tavrik::ui {

namespace {

using Lookup = std::shared_ptr<QPromise<std::optional<QString>>>;

std::map<QString, Lookup>& lookups()
{
    static std::map<QString, Lookup> entries;
    return entries;
}

} // namespace

QFuture<std::optional<QString>> lookupImage(api::ApiClient& api, const QString& mediaId, const QString& url)
{
    auto& entries = lookups();
    if (const auto found = entries.find(url); found != entries.end())
        return found->second->future();
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    entries.emplace(url, promise);
    continueOn(
        QCoreApplication::instance(),
        media::MediaCache::fetch(api, QDir::tempPath(), QStringLiteral("img_"), mediaId, url),
        [promise](const QString& path) {
            promise->addResult(path);
            promise->finish();
        },
        [promise, url](std::exception_ptr error) {
            QString message;
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                message = api::ApiClient::describe(e);
            } catch (...) {
                message = QStringLiteral("unknown error");
            }
            qDebug().noquote() << QStringLiteral("image download failed: ") + message;
            auto& entries = lookups();
            if (const auto found = entries.find(url); found != entries.end() && found->second == promise)
                entries.erase(found);
            promise->addResult(std::nullopt);
            promise->finish();
        });
    return promise->future();
}

} // namespace tavrik::ui
