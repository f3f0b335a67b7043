#pragma once

#include "platform/json.h"
#include "test_server/server_context.h"

#include <string>

namespace tavrik::testserver {

// Ends a sign-in of a verified address: finds or creates the account, keeps the client's time zone
// and answers {"access", "refresh", "created"}.
Json completeSignIn(ServerContext& context, const std::string& email, const std::string& name,
                    const Json& timeZone);

// The client's "timezone" and "tz_offset" from a sign-in body; wrong types are refused.
Json timeZoneOf(const Json& body);

} // namespace tavrik::testserver
