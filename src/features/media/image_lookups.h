#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace tavrik::api {
class ApiClient;
}

namespace tavrik::ui {

// The local copy of an image media item in the folder (the user's private media folder), looked up once
// per address for the whole process: every view of the same address shares one download. The result is
// the file, or none after a failure; a failed lookup is forgotten so that the next one downloads again.
QFuture<std::optional<QString>> lookupImage(api::ApiClient& api, const QString& folder,
                                            const QString& mediaId, const QString& url);

// The same for any kind of media: the copy's name begins with the prefix ("img_", "vid_"), and a
// failure is logged after the given beginning.
QFuture<std::optional<QString>> lookupMedia(api::ApiClient& api, const QString& folder,
                                            const QString& filePrefix, const QString& mediaId,
                                            const QString& url, const QString& failureLog);

// Forgets every lookup, as the account they were made for ends: the next lookup of an address looks
// again. A download still under way finishes for those already waiting on it.
void forgetMediaLookups();

} // namespace tavrik::ui
