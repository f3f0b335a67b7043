#pragma once

#include "platform/json.h"
#include "test_server/server_context.h"

#include <optional>
#include <string>
#include <vector>

namespace tavrik::testserver {

// One synced row as the server keeps it. `row` is the row in the form the pull sends it.
// `container` names the shared list ("list:<id>") or project ("project:<id>") it belongs to, empty
// when it belongs to its owner alone.
struct StoredRow {
    std::string entity;
    std::string id;
    qint64 ownerId = 0;
    std::string container;
    Json row = Json::object();
    qint64 updatedMs = 0;
    bool deleted = false;
    qint64 seq = 0;
};

// A container's kind ("list" or "project") and the id of its list or project.
struct ContainerName {
    std::string kind;
    std::string id;
};

std::string containerName(const std::string& kind, const std::string& id);
ContainerName splitContainer(const std::string& container);

class RowStore {
public:
    explicit RowStore(ServerContext& context);

    std::optional<StoredRow> find(const std::string& entity, const std::string& id);
    // Stores the row under the next sequence number, so every reader with access pulls it again.
    void save(StoredRow& row);
    // Stores the row under the sequence number it already carries.
    void write(const StoredRow& row);
    // Sets the change time, and the creation time of a new row.
    void stamp(StoredRow& row, qint64 updatedMs);

    std::string containerOf(const std::string& entity, const std::string& id, const Json& row);
    // The list or project row that a container names.
    std::optional<StoredRow> findContainer(const std::string& container);
    std::optional<qint64> ownerOf(const std::string& container);
    // "owner", "editor" or "viewer"; nothing when the user may not see the container.
    std::optional<std::string> roleIn(qint64 userId, const std::string& container);
    // The role that an accepted share gives the user, leaving ownership aside.
    std::optional<std::string> sharedRoleIn(qint64 userId, const std::string& container);
    std::optional<std::string> accessTo(qint64 userId, const StoredRow& row);

    // Everything the user may see that changed after `since`, as GET "/sync/" answers it.
    Json pull(qint64 userId, qint64 since);
    // The row as the given user receives it.
    Json view(const StoredRow& row, qint64 viewerId);

    std::vector<StoredRow> inContainer(const std::string& container);
    std::vector<StoredRow> visibleTo(qint64 userId, const std::string& entity);
    // Sends the container's rows again, to a user who has just been given access.
    void resend(const std::string& container);
    // Sends the user deletions of the container's rows after the access was taken away.
    void revoke(qint64 userId, const std::string& container);

private:
    StoredRow rowFrom(const sql::Row& row);
    std::optional<std::string> storedContainerOf(const std::string& entity, const std::string& id);

    ServerContext& m_context;
};

} // namespace tavrik::testserver
