#pragma once

#include "platform/json.h"
#include "test_server/rows.h"
#include "test_server/server_context.h"

#include <optional>
#include <string>

namespace tavrik::testserver {

// One accepted change; "create", "update" or "delete".
void recordActivity(ServerContext& context, qint64 actorId, const StoredRow& row, const std::string& op);

struct ActivityFilter {
    std::optional<std::string> listId;
    std::optional<std::string> projectId;
    std::optional<std::string> taskId;
    int limit = 50;
};

// The newest changes first, of what the user may see, narrowed by the filter.
Json activityFor(ServerContext& context, qint64 userId, const ActivityFilter& filter);

} // namespace tavrik::testserver
