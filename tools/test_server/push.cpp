#include "test_server/push.h"

#include "test_server/activity.h"
#include "test_server/entity_rules.h"
#include "test_server/json_access.h"
#include "test_server/rows.h"
#include "test_server/time_format.h"
#include "test_server/users.h"

#include <algorithm>

namespace tavrik::testserver {

namespace {

struct Rejected {
    std::string reason;
};

// One to 64 letters, digits and "_.:-". Checked by hand: a push checks thousands of ids, and a regular
// expression costs more than the rest of the check.
bool isValidId(const std::string& id)
{
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '.' || c == ':' || c == '-';
    });
}

// The names of a project task's assignees, kept beside their ids so that every member's client can
// show them.
Json assigneeNames(ServerContext& context, const Json& row)
{
    const std::vector<qint64> ids = assigneeIdsOf(row);
    if (ids.empty())
        return nullptr;
    Json names = Json::array();
    for (const qint64 id : ids)
        names.push_back(nameOfUser(context, id));
    return names;
}

void fillServerKeys(ServerContext& context, RowStore& rows, StoredRow& stored, qint64 userId, bool created)
{
    Json& row = stored.row;
    if (stored.entity == "tasklist" && created)
        row["is_main"] = false;
    if ((stored.entity == "taskcomment" || stored.entity == "projectupdate") && !row.contains("author_name"))
        row["author_name"] = nameOfUser(context, userId);
    if (stored.entity == "projecttask")
        row["assignees"] = assigneeNames(context, row);
    if (stored.entity == "task") {
        const std::string target = stringAt(row, "ref_project_task");
        const auto projectTask = target.empty() ? std::nullopt : rows.find("projecttask", target);
        if (projectTask)
            row["ref_project"] = projectTask->row.value("project", Json());
    }
}

// Who may change the row: its owner, or an editor of the list or project it belongs to.
void checkWriteAccess(RowStore& rows, qint64 userId, const std::string& container)
{
    const auto owner = rows.ownerOf(container);
    if (!owner || *owner == userId)
        return;
    const auto role = rows.roleIn(userId, container);
    if (!role)
        throw Rejected{"Not found."};
    if (*role != "editor")
        throw Rejected{"You can only view this item."};
}

Json apply(ServerContext& context, qint64 userId, const Json& mutation, Json result)
{
    if (!mutation.is_object())
        throw Rejected{"Expected an object."};
    const std::string entity = stringAt(mutation, "entity");
    const std::string id = stringAt(mutation, "id");
    const std::string op = stringAt(mutation, "op");
    if (!isPushable(entity))
        throw Rejected{"Unknown entity \"" + entity + "\"."};
    if (!isValidId(id))
        throw Rejected{"Invalid id."};
    if (op != "upsert" && op != "delete")
        throw Rejected{"Invalid op \"" + op + "\"."};
    const auto changedMs = parseInstant(stringAt(mutation, "updated_at"));
    if (!changedMs)
        throw Rejected{"\"updated_at\" must be an ISO-8601 instant."};
    const Json data = mutation.value("data", Json());
    if (op == "upsert" && !data.is_object())
        throw Rejected{"\"data\" must be an object."};

    RowStore rows(context);
    auto existing = rows.find(entity, id);
    if (existing) {
        const auto role = rows.accessTo(userId, *existing);
        if (!role)
            throw Rejected{"Not found."};
        if (*role == "viewer")
            throw Rejected{"You can only view this item."};
        if (op == "delete" && *role != "owner" && (entity == "tasklist" || entity == "project"))
            throw Rejected{"Only the owner can delete this."};
        if (existing->updatedMs > *changedMs) {
            result["status"] = "conflict";
            result["server"] = rows.view(*existing, userId);
            return result;
        }
    } else if (op == "delete") {
        result["status"] = "ok";
        return result;
    }

    const bool created = !existing;
    StoredRow stored = created ? StoredRow{entity, id, userId, {}, {{"id", id}}} : *existing;
    if (op == "delete") {
        stored.deleted = true;
        stored.row["deleted_at"] = isoUtc(*changedMs);
    } else {
        for (const auto& [key, value] : data.items()) {
            if (!isServerControlled(entity, key))
                stored.row[key] = value;
        }
        stored.deleted = false;
        stored.row.erase("deleted_at");
        fillServerKeys(context, rows, stored, userId, created);
        if (const auto violation = ruleViolation(entity, stored.row))
            throw Rejected{*violation};
        const std::string container = rows.containerOf(entity, id, stored.row);
        if (container != stored.container) {
            checkWriteAccess(rows, userId, container);
            if (created)
                stored.ownerId = rows.ownerOf(container).value_or(userId);
            stored.container = container;
        }
    }
    rows.stamp(stored, *changedMs);
    rows.save(stored);
    recordActivity(context, userId, stored, op == "delete" ? "delete" : created ? "create" : "update");
    result["status"] = "ok";
    result["seq"] = stored.seq;
    return result;
}

} // namespace

Json applyMutation(ServerContext& context, qint64 userId, const Json& mutation)
{
    Json result = {{"entity", stringAt(mutation, "entity")}, {"id", stringAt(mutation, "id")}};
    try {
        return apply(context, userId, mutation, result);
    } catch (const Rejected& rejected) {
        result["status"] = "rejected";
        result["error"] = rejected.reason;
        return result;
    }
}

} // namespace tavrik::testserver
