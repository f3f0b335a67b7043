#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace tavrik::api {
class ApiClient;
}

namespace tavrik::ui {

// The local copy ("vid_" + media id + the address's extension, in the folder: the user's private media
// folder) of a video, downloaded once per address for the whole process: every view of the same address
// shares one download. The result is the file, or none after a failure; a failed download is forgotten
// so that the next view tries again.
QFuture<std::optional<QString>> localVideoFile(api::ApiClient& api, const QString& folder,
                                               const QString& mediaId, const QString& url);

} // namespace tavrik::ui
