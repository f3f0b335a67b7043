#pragma once

#include "platform/http/kept_body.h"
#include "platform/json.h"

#include <QFuture>

#include <exception>
#include <memory>

namespace tavrik::sync {

// What the sync needs of the server client: the two sync requests, whether a sign-in is held and kept,
// and the one-line text of a failure.
class SyncEndpoint {
public:
    virtual ~SyncEndpoint() = default;

    // True while a refresh token is held.
    virtual bool isSignedIn() const = 0;
    // False while the sign-in held could not be written to secure storage, so that it ends with the
    // window; the sync banner says so. A client without secure storage has nothing to keep.
    virtual bool isSignInKept() const { return true; }
    // Writes the sign-in held to secure storage again.
    virtual QFuture<void> keepSignIn() { return QtFuture::makeReadyFuture(); }
    // Answers are shared rather than copied: they can hold thousands of rows.
    using Answer = std::shared_ptr<const Json>;

    // POST "/sync/" with the body {"mutations": [...]}, already written out; the decoded answer.
    virtual QFuture<Answer> push(const QByteArray& body) = 0;
    // GET "/sync/" with "since"; the answer's text, unread: it can hold a whole account.
    using PullAnswer = std::shared_ptr<const http::KeptBody>;
    virtual QFuture<PullAnswer> pull(qint64 since) = 0;
    virtual QString describe(const std::exception_ptr& error) const = 0;
};

} // namespace tavrik::sync
