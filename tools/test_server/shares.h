#pragma once

#include "platform/json.h"
#include "test_server/server_context.h"

#include <optional>
#include <string>
#include <vector>

namespace tavrik::testserver {

// Access of one person to one list or project ("list:<id>" or "project:<id>"). A pending share is an
// invitation; an accepted one lets the person pull and, as an editor, change the container's rows.
// Project members are accepted shares of the project.
struct Share {
    std::string id;
    qint64 ownerId = 0;
    std::string container;
    std::string email;
    std::optional<qint64> userId;
    std::string role;
    std::string status;
    std::string department;
    qint64 createdAt = 0;
};

std::optional<Share> findShare(ServerContext& context, const std::string& id);
std::optional<Share> findShareFor(ServerContext& context, const std::string& container,
                                  const std::string& email);
std::vector<Share> sharesOf(ServerContext& context, const std::string& container);
void saveShare(ServerContext& context, const Share& share);
// Grants the access and sends the container's rows to the person's next pull.
void acceptShare(ServerContext& context, Share& share, qint64 userId);
// Takes the access away, with deletions for the person's next pull when it had been granted.
void removeShare(ServerContext& context, const Share& share);
Json shareJson(ServerContext& context, const Share& share);

} // namespace tavrik::testserver
