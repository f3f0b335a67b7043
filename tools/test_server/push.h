#pragma once

#include "platform/json.h"
#include "test_server/rows.h"
#include "test_server/server_context.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace tavrik::testserver {

// Applies the changes of one push for one user. It lives for one request under the server's lock, so
// what the changes look up again and again (owners of lists and projects, the user's shared roles,
// people's names, the sequence counter) is read once; only the push's own saves change any of it.
class PushApplier {
public:
    PushApplier(ServerContext& context, qint64 userId);

    // Applies one pushed change and returns its result: "ok" with the row's new sequence number,
    // "rejected" with the reason, or "conflict" with the server's newer version.
    Json apply(const Json& mutation);
    // Records the sequence numbers the push took; call before its transaction commits.
    void finish();

private:
    Json applyOrThrow(const Json& mutation, Json result);
    void fillServerKeys(StoredRow& stored, bool created);
    void checkWriteAccess(const std::string& container);
    Json assigneeNames(const Json& row);
    std::optional<std::string> roleIn(const std::string& container);
    std::optional<std::string> accessTo(const StoredRow& row);
    std::optional<qint64> ownerOf(const std::string& container);
    const std::string& nameOfUser(qint64 id);
    void save(StoredRow& stored);

    ServerContext& m_context;
    qint64 m_userId;
    RowStore m_rows;
    qint64 m_seq;
    std::map<std::string, std::optional<qint64>> m_owners;
    std::map<std::string, std::optional<std::string>> m_sharedRoles;
    std::map<qint64, std::string> m_names;
};

} // namespace tavrik::testserver
