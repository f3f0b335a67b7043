#pragma once

#include "platform/json.h"

#include <QFuture>

#include <exception>
#include <memory>

namespace tavrik::sync {

// What the sync needs of the server client: the two sync requests, whether a sign-in is held, and
// the one-line text of a failure.
class SyncEndpoint {
public:
    virtual ~SyncEndpoint() = default;

    // True while a refresh token is held.
    virtual bool isSignedIn() const = 0;
    // Answers are shared rather than copied: they can hold thousands of rows.
    using Answer = std::shared_ptr<const Json>;

    // POST "/sync/" with the body {"mutations": [...]}, already written out; the decoded answer.
    virtual QFuture<Answer> push(const QByteArray& body) = 0;
    // GET "/sync/" with "since"; the decoded answer.
    virtual QFuture<Answer> pull(qint64 since) = 0;
    virtual QString describe(const std::exception_ptr& error) const = 0;
};

} // namespace tavrik::sync
