#pragma once

#include "platform/json.h"
#include "test_server/server_context.h"

namespace tavrik::testserver {

// Applies one pushed change for the user and returns its result: "ok" with the row's new sequence
// number, "rejected" with the reason, or "conflict" with the server's newer version.
Json applyMutation(ServerContext& context, qint64 userId, const Json& mutation);

} // namespace tavrik::testserver
