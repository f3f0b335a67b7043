#pragma once

#include "platform/json.h"

#include <optional>
#include <string>

namespace tavrik::testserver {

// Every entity the pull sends, in the order of the answer's lists.
const std::vector<std::string>& syncedEntities();
// The entities that the client may push.
bool isPushable(const std::string& entity);
bool isSynced(const std::string& entity);

// Keys of a row that only the server sets; pushed values for them are ignored.
bool isServerControlled(const std::string& entity, const std::string& key);

// Checks a row against what the client's pull requires of it, so that no accepted change can make
// every later pull of the client fail. Returns the reason when the row breaks a rule.
std::optional<std::string> ruleViolation(const std::string& entity, const Json& row);

// What names the row for people: its title, name or text.
std::string titleOf(const Json& row);

// The user ids in a project task's "assignee_ids", given as JSON text or as a list.
std::vector<qint64> assigneeIdsOf(const Json& row);

} // namespace tavrik::testserver
