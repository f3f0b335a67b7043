#pragma once

#include "memory_secure_store.h"

#include "providers.h"
#include "test_server/test_server.h"

namespace tavrik::test {

// A window's container signed in as the user of the local test server: its store in the file at dbPath,
// the real client holding the user's tokens in secure storage kept in memory.
inline ProviderOverrides signedInOverrides(testserver::TestServer& server,
                                           const testserver::SignedInUser& user, MemorySecureStore& secrets,
                                           const QString& dbPath)
{
    secrets.set(QStringLiteral("access"), QString::fromStdString(user.tokens.access));
    secrets.set(QStringLiteral("refresh"), QString::fromStdString(user.tokens.refresh));
    ProviderOverrides overrides;
    overrides.openDatabase = [dbPath] { return std::make_unique<db::AppDatabase>(dbPath); };
    overrides.makeApiClient = [&server, &secrets] {
        return std::make_unique<api::ApiClient>(api::ApiClient::Options{
            .serverUrl = QString::fromStdString(server.origin()), .secureStore = &secrets});
    };
    return overrides;
}

} // namespace tavrik::test
