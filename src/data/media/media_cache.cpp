/*
 * Turns a media id and its address into a file path and yields that path, downloading only when no
 * file is there yet. Both fetch overloads go through copyOrDownload and differ just in the client
 * that writes the file. Bad ids and folder errors raised as MediaCacheError come back through the
 * future, while pathFor called directly throws.
 */
#include "data/media/media_cache.h"

#include "data/api/api_client.h"
#include "data/media/private_files.h"
#include "platform/http/future_support.h"
#include "platform/http/http_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace tavrik::media {

namespace {

bool isLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The copy that exists, or the one that the download writes at the path it is given.
template <class Download>
QFuture<QString> copyOrDownload(const QString& folder, const QString& prefix, const QString& id,
                                const QString& url, Download download)
{
    // The path is worked out before the folder is touched, so a refused id creates nothing on
    // disk.
    QString path;
    try {
        path = MediaCache::pathFor(folder, prefix, id, url);
    } catch (const MediaCacheError& error) {
        return http::failedFuture<QString>(error);
    }
    if (QFileInfo(path).isFile())
        return QtFuture::makeReadyFuture(path);
    try {
        makePrivateFolder(folder);
    } catch (const MediaCacheError& error) {
        return http::failedFuture<QString>(error);
    }
    // The continuation runs only on success; a failed download passes its own error on to the
    // caller.
    return download(path).then([path] { return path; });
}

} // namespace

bool MediaCache::isSafeId(const QString& id)
{
    // all_of is true for an empty range, hence the separate check for an empty id.
    return !id.isEmpty() && std::all_of(id.begin(), id.end(),
                                        [](QChar c) { return isLetterOrDigit(c) || c == u'-' || c == u'_'; });
}

QString MediaCache::extensionOf(const QString& url)
{
    // Decoding comes before the split, so an encoded slash separates too: "/a%2Fb.tar.gz?v=2"
    // gives the segment "b.tar.gz" and the extension ".gz".
    const QString path = QUrl(url).path(QUrl::FullyDecoded);
    const QString segment = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = segment.lastIndexOf(u'.');
    // Covers both no dot (-1) and a leading one (0).
    if (dot <= 0)
        return {};
    const QString extension = segment.mid(dot);
    if (extension.size() < 2 || !std::all_of(extension.begin() + 1, extension.end(), isLetterOrDigit))
        return {};
    return extension;
}

QString MediaCache::pathFor(const QString& folder, const QString& prefix, const QString& id,
                            const QString& url)
{
    if (!isSafeId(id))
        throw MediaCacheError("unusable media id \"" + id.toStdString() + "\"");
    // "img_", "a1" and "/x/p.png" give "img_a1.png"; the same id with another extension is a
    // separate copy.
    return QDir(folder).filePath(prefix + id + extensionOf(url));
}

QFuture<QString> MediaCache::fetch(api::ApiClient& api, const QString& folder, const QString& prefix,
                                   const QString& id, const QString& url, qint64 maxBytes)
{
    return copyOrDownload(folder, prefix, id, url, [&api, &url, maxBytes](const QString& path) {
        return api.downloadTo(url, path, maxBytes);
    });
}

QFuture<QString> MediaCache::fetch(http::HttpClient& web, const QString& folder, const QString& prefix,
                                   const QString& id, const QString& url, qint64 maxBytes)
{
    return copyOrDownload(folder, prefix, id, url, [&web, &url, maxBytes](const QString& path) {
        http::HttpRequest request;
        request.path = url;
        request.saveTo = http::SaveTo{.path = path, .maxBytes = maxBytes};
        return web.send(std::move(request)).then([path](const http::HttpResponse&) {
            // An empty file left here would pass the isFile check on the next fetch and be served
            // as the copy from then on.
            if (QFileInfo(path).size() == 0) {
                QFile::remove(path);
                throw api::ApiFormatError("The server sent an empty answer.");
            }
        });
    });
}

} // namespace tavrik::media
