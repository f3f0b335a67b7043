/*
 * Shares media downloads through one process-wide map from a lookup's key to its promise. The
 * first request for a key stores a promise and starts the fetch; later ones get a future of the
 * same promise, whether it is pending or done. Success leaves the entry in place as the remembered
 * answer, while failure removes it and answers with no path, so callers see a missing value and
 * not an exception.
 */
#include "features/media/image_lookups.h"

#include "data/api/api_client.h"
#include "data/media/media_cache.h"
#include "platform/continue_on.h"

#include <QCoreApplication>
#include <QDebug>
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

QFuture<std::optional<QString>> lookupImage(api::ApiClient& api, const QString& folder,
                                            const QString& mediaId, const QString& url)
{
    return lookupMedia(api, folder, QStringLiteral("img_"), mediaId, url,
                       QStringLiteral("image download failed: "));
}

QFuture<std::optional<QString>> lookupMedia(api::ApiClient& api, const QString& folder,
                                            const QString& filePrefix, const QString& mediaId,
                                            const QString& url, const QString& failureLog)
{
    // The media id is not in the key: two items with the same address, folder and prefix share one
    // entry, and the first one's id goes to the fetch.
    const QString key = folder + u'\n' + filePrefix + u'\n' + url;
    auto& entries = lookups();
    if (const auto found = entries.find(key); found != entries.end())
        return found->second->future();
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    entries.emplace(key, promise);
    continueOn(
        QCoreApplication::instance(), media::MediaCache::fetch(api, folder, filePrefix, mediaId, url),
        [promise](const QString& path) {
            promise->addResult(path);
            promise->finish();
        },
        [promise, key, failureLog](std::exception_ptr error) {
            qDebug().noquote() << failureLog + api::ApiClient::describe(error);
            auto& entries = lookups();
            // After forgetMediaLookups() a newer lookup may own this key, so the entry is erased
            // only if it still holds this promise.
            if (const auto found = entries.find(key); found != entries.end() && found->second == promise)
                entries.erase(found);
            promise->addResult(std::nullopt);
            promise->finish();
        });
    return promise->future();
}

void forgetMediaLookups()
{
    lookups().clear();
}

} // namespace tavrik::ui
