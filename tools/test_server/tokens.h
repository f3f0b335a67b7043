#pragma once

#include "test_server/server_context.h"

#include <optional>
#include <string>

namespace tavrik::testserver {

struct TokenPair {
    std::string access;
    std::string refresh;
};

// Tokens are random and kept only as hashes, so the stored data holds no usable credential.
TokenPair issueTokens(ServerContext& context, qint64 userId);
std::optional<qint64> userForAccessToken(ServerContext& context, const std::string& token);
// Replaces a valid refresh token with a new pair; the old refresh token stops working at once.
std::optional<TokenPair> rotateRefreshToken(ServerContext& context, const std::string& refresh);
// Every access token issued so far answers 401 from now on.
void expireAccessTokens(ServerContext& context);

} // namespace tavrik::testserver
