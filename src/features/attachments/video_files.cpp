/*
 * Fetches a video's local copy through the shared media lookup, supplying the file name prefix and
 * failure text used for videos.
 */
#include "features/attachments/video_files.h"

#include "features/media/image_lookups.h"

namespace tavrik::ui {

QFuture<std::optional<QString>> localVideoFile(api::ApiClient& api, const QString& folder,
                                               const QString& mediaId, const QString& url)
{
    return lookupMedia(api, folder, QStringLiteral("vid_"), mediaId, url,
                       QStringLiteral("video download failed: "));
}

} // namespace tavrik::ui
