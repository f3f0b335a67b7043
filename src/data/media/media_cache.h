#pragma once

#include <QFuture>
#include <QString>

#include <limits>
#include <stdexcept>

namespace tavrik::api {
class ApiClient;
}

namespace tavrik::http {
class HttpClient;
}

namespace tavrik::media {

// A media id that cannot safely become part of a file name.
class MediaCacheError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Local copies of server media, kept in a private folder (the user's media folder, see private_files.h)
// under a prefix such as "img_" or "media_" followed by the media id and the extension of its address.
// A copy that exists is used as it is and never refreshed.
class MediaCache {
public:
    // Letters, digits, '-' and '_' only, so an id never leaves the folder or names a hidden file.
    static bool isSafeId(const QString& id);
    // The dot and the letters or digits after the last dot of the address path's last segment; empty
    // when that segment has no dot, only a leading one, or anything else after it. The query and the
    // fragment never count.
    static QString extensionOf(const QString& url);
    // The file's full path; throws MediaCacheError for an unsafe id.
    static QString pathFor(const QString& folder, const QString& prefix, const QString& id,
                           const QString& url);

    static constexpr qint64 noLimit = std::numeric_limits<qint64>::max();
    // A picture shown inside a note: far above any photograph, and what a window may hold of one.
    static constexpr qint64 noteImageLimit = 20 * 1024 * 1024;

    // The local copy's path, downloaded first when missing: streamed to the file off the interface
    // thread, readable by its owner alone in a folder made private, and given its name only once whole.
    // The future fails with MediaCacheError or the download's error (HttpError of kind TooLarge past
    // maxBytes).
    static QFuture<QString> fetch(api::ApiClient& api, const QString& folder, const QString& prefix,
                                  const QString& id, const QString& url, qint64 maxBytes = noLimit);
    // The same for a picture anywhere on the web, asked for without credentials through the caller's
    // client and within its time-outs: whoever owns the client ends the download with it, and an ended
    // download leaves no file. An empty answer fails with api::ApiFormatError and leaves no file either.
    static QFuture<QString> fetch(http::HttpClient& web, const QString& folder, const QString& prefix,
                                  const QString& id, const QString& url, qint64 maxBytes);
};

} // namespace tavrik::media
