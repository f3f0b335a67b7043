#include "features/attachments/video_files.h"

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

using Download = std::shared_ptr<QPromise<std::optional<QString>>>;

std::map<QString, Download>& downloads()
{
    static std::map<QString, Download> entries;
    return entries;
}

QString describeError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return api::ApiClient::describe(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

QFuture<std::optional<QString>> localVideoFile(api::ApiClient& api, const QString& mediaId,
                                               const QString& url)
{
    auto& entries = downloads();
    if (const auto found = entries.find(url); found != entries.end())
        return found->second->future();
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    entries.emplace(url, promise);
    continueOn(
        QCoreApplication::instance(),
        media::MediaCache::fetch(api, QDir::tempPath(), QStringLiteral("vid_"), mediaId, url),
        [promise](const QString& path) {
            promise->addResult(path);
            promise->finish();
        },
        [promise, url](std::exception_ptr error) {
            qDebug().noquote() << QStringLiteral("video download failed: ") + describeError(error);
            auto& entries = downloads();
            if (const auto found = entries.find(url); found != entries.end() && found->second == promise)
                entries.erase(found);
            promise->addResult(std::nullopt);
            promise->finish();
        });
    return promise->future();
}

} // namespace tavrik::ui
