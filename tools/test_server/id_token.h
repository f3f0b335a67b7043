#pragma once

#include "test_server/server_context.h"

#include <optional>
#include <string>

namespace tavrik::testserver {

struct GoogleIdentity {
    std::string email;
    std::string name;
};

// A signed token in the JWT form that the identity provider hands the application.
std::string makeIdToken(ServerContext& context, const std::string& clientId, const std::string& email,
                        const std::string& name);
// The identity in a token that this server signed for the configured client and that has not expired.
std::optional<GoogleIdentity> readIdToken(ServerContext& context, const std::string& token);

} // namespace tavrik::testserver
