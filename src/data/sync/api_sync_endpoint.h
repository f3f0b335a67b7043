#pragma once

#include "data/api/api_client.h"
#include "data/sync/sync_endpoint.h"

namespace tavrik::sync {

// The sync's view of the window's server client.
class ApiSyncEndpoint final : public SyncEndpoint {
public:
    explicit ApiSyncEndpoint(api::ApiClient& client)
        : m_client(client) {}

    bool isSignedIn() const override { return m_client.isSignedIn(); }
    QFuture<Json> push(const Json& mutations) override { return m_client.push(mutations); }
    QFuture<Json> pull(qint64 since) override { return m_client.pull(since); }
    QString describe(const std::exception_ptr& error) const override {
        return api::ApiClient::describe(error);
    }

private:
    api::ApiClient& m_client;
};

} // namespace tavrik::sync
