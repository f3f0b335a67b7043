/*
 * Lets the sync work against the SyncEndpoint interface while an ApiClient does the work: each
 * call is forwarded unchanged, and no state is kept here.
 */
#pragma once

#include "data/api/api_client.h"
#include "data/sync/sync_endpoint.h"

namespace tavrik::sync {

// The sync's view of the window's server client.
class ApiSyncEndpoint final : public SyncEndpoint {
public:
    explicit ApiSyncEndpoint(api::ApiClient& client)
        : m_client(client)
    {
    }

    bool isSignedIn() const override { return m_client.isSignedIn(); }
    bool isSignInKept() const override { return m_client.isSignInKept(); }
    QFuture<void> keepSignIn() override { return m_client.keepSignIn(); }
    QFuture<Answer> push(const QByteArray& body) override { return m_client.push(body); }
    QFuture<PullAnswer> pull(qint64 since) override { return m_client.pull(since); }
    QString describe(const std::exception_ptr& error) const override
    {
        return api::ApiClient::describe(error);
    }

private:
    // Borrowed, not owned: the client must outlive this endpoint.
    api::ApiClient& m_client;
};

} // namespace tavrik::sync
