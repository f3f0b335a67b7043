/*
 * Applies the changes that a client pushes to the stored rows, one mutation at a time. apply turns
 * a thrown Rejected into a result, so one refused change does not stop those after it.
 * applyOrThrow validates the mutation, checks the user's access, compares times, merges the data,
 * then stamps, saves and records the activity. Sequence numbers come from a counter that the
 * constructor reads and that then lives in memory, so finish must follow the last apply, or the
 * stored counter falls behind the rows.
 */
#include "test_server/push.h"

#include "test_server/activity.h"
#include "test_server/entity_rules.h"
#include "test_server/json_access.h"
#include "test_server/server_schema.h"
#include "test_server/time_format.h"
#include "test_server/users.h"

#include <algorithm>

namespace tavrik::testserver {

namespace {

// Thrown by applyOrThrow and checkWriteAccess and caught in apply, which hands the reason to the
// client as "error".
struct Rejected {
    std::string reason;
};

// One to 64 letters, digits and "_.:-". Checked by hand: a push checks thousands of ids, and a regular
// expression costs more than the rest of the check.
bool isValidId(const std::string& id)
{
    // The explicit ranges do not depend on the locale, and the bytes of a non-ASCII letter fail
    // them.
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '.' || c == ':' || c == '-';
    });
}

bool isContainerEntity(const std::string& entity)
{
    return entity == "tasklist" || entity == "project";
}

} // namespace

PushApplier::PushApplier(ServerContext& context, qint64 userId)
    : m_context(context)
    , m_userId(userId)
    , m_rows(context)
    , m_seq(currentSeq(context.sql()))
{
}

void PushApplier::finish()
{
    setCurrentSeq(m_context.sql(), m_seq);
}

Json PushApplier::apply(const Json& mutation)
{
    Json result = {{"entity", stringAt(mutation, "entity")}, {"id", stringAt(mutation, "id")}};
    try {
        return applyOrThrow(mutation, std::move(result));
    } catch (const Rejected& rejected) {
        // The result was moved into the call above, so the refusal is built again from the
        // mutation.
        Json refusal = {{"entity", stringAt(mutation, "entity")}, {"id", stringAt(mutation, "id")}};
        refusal["status"] = "rejected";
        refusal["error"] = rejected.reason;
        return refusal;
    }
}

Json PushApplier::applyOrThrow(const Json& mutation, Json result)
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
    // The client's time of change, not the server's clock, decides conflicts below and becomes the
    // row's new update time.
    const auto changedMs = parseInstant(stringAt(mutation, "updated_at"));
    if (!changedMs)
        throw Rejected{"\"updated_at\" must be an ISO-8601 instant."};
    const auto dataAt = mutation.find("data");
    const Json* data = dataAt != mutation.end() ? &*dataAt : nullptr;
    if (op == "upsert" && (!data || !data->is_object()))
        throw Rejected{"\"data\" must be an object."};

    // Deleted rows are found too, so an upsert can bring one back and an older change still meets
    // the conflict check.
    auto existing = m_rows.find(entity, id);
    if (existing) {
        const auto role = accessTo(*existing);
        if (!role)
            throw Rejected{"Not found."};
        if (*role == "viewer")
            throw Rejected{"You can only view this item."};
        // An editor may delete a task inside a shared list, but not the list or project itself.
        if (op == "delete" && *role != "owner" && isContainerEntity(entity))
            throw Rejected{"Only the owner can delete this."};
        // Only a strictly newer stored version wins. With 2000 stored, a change from 1000 is a
        // conflict, while one from 2000 goes through, so sending the same push twice succeeds.
        if (existing->updatedMs > *changedMs) {
            result["status"] = "conflict";
            result["server"] = m_rows.view(*existing, m_userId);
            return result;
        }
    } else if (op == "delete") {
        // Deleting a row that the server does not have already has the wanted outcome, so it is
        // "ok", but nothing is written and no "seq" is returned.
        result["status"] = "ok";
        return result;
    }

    const bool created = !existing;
    // A new row starts with an empty container and belongs to the pushing user until its container
    // is known. An existing one is moved out, so existing must not be read below.
    StoredRow stored = created ? StoredRow{entity, id, m_userId, {}, {{"id", id}}} : std::move(*existing);
    if (op == "delete") {
        // The row stays, with its data and container, because pull reports the deletion from it to
        // everyone who could see it.
        stored.deleted = true;
        stored.row["deleted_at"] = isoUtc(*changedMs);
    } else {
        // The data is merged: a key that the client leaves out keeps its stored value, and keys
        // that the server controls are skipped without an error.
        for (const auto& [key, value] : data->items()) {
            if (!isServerControlled(entity, key))
                stored.row[key] = value;
        }
        stored.deleted = false;
        stored.row.erase("deleted_at");
        fillServerKeys(stored, created);
        // Nothing has been written yet, so a rejection here or in checkWriteAccess leaves the
        // stored row as it was.
        if (const auto violation = ruleViolation(entity, stored.row))
            throw Rejected{*violation};
        const std::string container = m_rows.containerOf(entity, id, stored.row);
        // accessTo covered the old container; this covers the one that the row enters. A new row
        // takes the container's owner: a task that user 7 adds to a list of user 3 belongs to 3. A
        // new list has no stored owner yet, so it stays with the pushing user.
        if (container != stored.container) {
            checkWriteAccess(container);
            if (created)
                stored.ownerId = ownerOf(container).value_or(m_userId);
            stored.container = container;
        }
    }
    // stamp changes the row's JSON, so it must run before save, and save sets the seq that the
    // result reports.
    m_rows.stamp(stored, *changedMs);
    save(stored);
    recordActivity(m_context, m_userId, stored, op == "delete" ? "delete" : created ? "create" : "update");
    result["status"] = "ok";
    result["seq"] = stored.seq;
    return result;
}

void PushApplier::fillServerKeys(StoredRow& stored, bool created)
{
    Json& row = stored.row;
    // Set on creation only, so later pushes keep the stored value.
    if (stored.entity == "tasklist" && created)
        row["is_main"] = false;
    // Filled only while absent, so another member's later edit does not replace the first author's
    // name.
    if ((stored.entity == "taskcomment" || stored.entity == "projectupdate") && !row.contains("author_name"))
        row["author_name"] = nameOfUser(m_userId);
    if (stored.entity == "projecttask")
        row["assignees"] = assigneeNames(row);
    if (stored.entity == "task") {
        const std::string target = stringAt(row, "ref_project_task");
        const auto projectTask = target.empty() ? std::nullopt : m_rows.find("projecttask", target);
        // If the project task is not found, ref_project keeps the value it had.
        if (projectTask)
            row["ref_project"] = projectTask->row.value("project", Json());
    }
}

// The names of a project task's assignees, kept beside their ids so that every member's client can
// show them.
Json PushApplier::assigneeNames(const Json& row)
{
    const std::vector<qint64> ids = assigneeIdsOf(row);
    // No assignees gives null, not an empty array.
    if (ids.empty())
        return nullptr;
    Json names = Json::array();
    for (const qint64 id : ids)
        names.push_back(nameOfUser(id));
    return names;
}

// Who may change the row: its owner, or an editor of the list or project it belongs to.
void PushApplier::checkWriteAccess(const std::string& container)
{
    // No owner means that no stored list or project has this name, as with the container of a list
    // that is just being created.
    const auto owner = ownerOf(container);
    if (!owner || *owner == m_userId)
        return;
    const auto role = roleIn(container);
    if (!role)
        throw Rejected{"Not found."};
    if (*role != "editor")
        throw Rejected{"You can only view this item."};
}

std::optional<std::string> PushApplier::accessTo(const StoredRow& row)
{
    if (row.ownerId == m_userId)
        return "owner";
    return roleIn(row.container);
}

std::optional<std::string> PushApplier::roleIn(const std::string& container)
{
    if (container.empty())
        return std::nullopt;
    if (ownerOf(container) == m_userId)
        return "owner";
    auto it = m_sharedRoles.find(container);
    // An absent share is cached as well, so a container without one costs a single query per push.
    if (it == m_sharedRoles.end())
        it = m_sharedRoles.emplace(container, m_rows.sharedRoleIn(m_userId, container)).first;
    return it->second;
}

std::optional<qint64> PushApplier::ownerOf(const std::string& container)
{
    auto it = m_owners.find(container);
    if (it == m_owners.end())
        it = m_owners.emplace(container, m_rows.ownerOf(container)).first;
    return it->second;
}

const std::string& PushApplier::nameOfUser(qint64 id)
{
    // A reference into the map stays valid when later names are inserted. The qualified call is
    // needed because the member of the same name hides the free function.
    auto it = m_names.find(id);
    if (it == m_names.end())
        it = m_names.emplace(id, testserver::nameOfUser(m_context, id)).first;
    return it->second;
}

void PushApplier::save(StoredRow& stored)
{
    // Uses write because the row store's own save takes its number from nextSeq and not from this
    // counter. With m_seq at 41, the row gets 42.
    stored.seq = ++m_seq;
    m_rows.write(stored);
    // A saved list or project may be new, and so have just become the owner's container.
    if (isContainerEntity(stored.entity))
        m_owners.erase(containerName(stored.entity == "tasklist" ? "list" : "project", stored.id));
}

} // namespace tavrik::testserver
