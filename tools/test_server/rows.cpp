/*
 * Stores the rows of all synced entities in one table, with their data as JSON text, and decides
 * who may see them. A container such as "list:42" ties tasks, subtasks and comments to the list or
 * project that is shared, so a share covers them without naming each row. A saved row takes a new
 * seq, and pull returns what lies above the number that the client passes. Deleted rows stay
 * behind with a mark, and the revocations table tells a user about rows that are no longer shared
 * with them.
 */
#include "test_server/rows.h"

#include "test_server/entity_rules.h"
#include "test_server/json_access.h"
#include "test_server/server_schema.h"
#include "test_server/sql_values.h"
#include "test_server/time_format.h"
#include "test_server/users.h"

#include <algorithm>
#include <map>

namespace tavrik::testserver {

namespace {

// Both uses of :user take one bound value, so pull and visibleTo pass the user id once, after
// their own parameter. A share that is not accepted shows nothing.
const char* const visibleClause =
    "(owner_id = :user OR container IN "
    "(SELECT container FROM shares WHERE user_id = :user AND status = 'accepted'))";

} // namespace

std::string containerName(const std::string& kind, const std::string& id)
{
    return kind + ":" + id;
}

ContainerName splitContainer(const std::string& container)
{
    // Splits at the first colon, because an id may contain more: "list:a:b" gives "list" and
    // "a:b". Without a colon both parts are empty, which callers treat as no container.
    const auto colon = container.find(':');
    if (colon == std::string::npos)
        return {};
    return {container.substr(0, colon), container.substr(colon + 1)};
}

RowStore::RowStore(ServerContext& context)
    : m_context(context)
{
}

StoredRow RowStore::rowFrom(const sql::Row& row)
{
    StoredRow stored{textOf(row, "entity"), textOf(row, "id"), integerOf(row, "owner_id"),
                     textOf(row, "container")};
    // With exceptions off, bad JSON gives a discarded value, which is not an object. An empty
    // object takes its place, so callers can always look up keys.
    stored.row = Json::parse(textOf(row, "data"), nullptr, false);
    if (!stored.row.is_object())
        stored.row = Json::object();
    stored.updatedMs = integerOf(row, "updated_ms");
    stored.deleted = integerOf(row, "deleted") != 0;
    stored.seq = integerOf(row, "seq");
    return stored;
}

std::optional<StoredRow> RowStore::find(const std::string& entity, const std::string& id)
{
    const auto row =
        m_context.sql().selectOne(QStringLiteral("SELECT * FROM synced_rows WHERE entity = ? AND id = ?"),
                                  {textValue(entity), textValue(id)});
    if (!row)
        return std::nullopt;
    return rowFrom(*row);
}

void RowStore::save(StoredRow& row)
{
    // Takes the next number from the database. A caller that counts for itself, as PushApplier
    // does, sets seq and calls write.
    row.seq = nextSeq(m_context.sql());
    write(row);
}

void RowStore::write(const StoredRow& row)
{
    // REPLACE swaps the whole row, so a column left out of this list would lose its stored value.
    m_context.sql().execute(QStringLiteral("INSERT OR REPLACE INTO synced_rows (entity, id, owner_id, "
                                           "container, data, updated_ms, deleted, seq) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                            {textValue(row.entity), textValue(row.id), row.ownerId, textValue(row.container),
                             textValue(row.row.dump()), row.updatedMs, qint64(row.deleted ? 1 : 0), row.seq});
}

void RowStore::stamp(StoredRow& row, qint64 updatedMs)
{
    row.updatedMs = updatedMs;
    // The creation time comes from the server's clock and is set once; the update time is the one
    // the caller gives, equal in the column and in the JSON.
    if (!row.row.contains("created_at"))
        row.row["created_at"] = isoUtc(m_context.nowMs());
    row.row["updated_at"] = isoUtc(updatedMs);
}

std::string RowStore::containerOf(const std::string& entity, const std::string& id, const Json& row)
{
    // Lists and projects are their own container, which is the only use of the id here.
    if (entity == "tasklist")
        return containerName("list", id);
    if (entity == "project")
        return containerName("project", id);
    if (entity == "task")
        return containerName("list", stringAt(row, "list"));
    if (entity == "projecttask" || entity == "projectupdate")
        return containerName("project", stringAt(row, "project"));
    if (entity == "note") {
        const std::string project = stringAt(row, "project");
        // A note outside a project has no container, so only its owner sees it.
        return project.empty() ? std::string() : containerName("project", project);
    }
    std::optional<std::string> parent;
    // These rows name only a parent and take its stored container: a subtask of a task in
    // "list:42" also gets "list:42". The parent must therefore be stored first; if it is not
    // found, the container stays empty.
    if (entity == "subtask" || entity == "taskcomment") {
        parent = hasString(row, "task") ? storedContainerOf("task", stringAt(row, "task"))
                                        : storedContainerOf("projecttask", stringAt(row, "project_task"));
    } else if (entity == "attachment") {
        parent = hasString(row, "task") ? storedContainerOf("task", stringAt(row, "task"))
                                        : storedContainerOf("note", stringAt(row, "note"));
    }
    return parent.value_or(std::string());
}

std::optional<std::string> RowStore::storedContainerOf(const std::string& entity, const std::string& id)
{
    const auto row = m_context.sql().selectOne(
        QStringLiteral("SELECT container FROM synced_rows WHERE entity = ? AND id = ?"),
        {textValue(entity), textValue(id)});
    if (!row)
        return std::nullopt;
    return textOf(row->at(0));
}

std::optional<StoredRow> RowStore::findContainer(const std::string& container)
{
    const ContainerName name = splitContainer(container);
    if (name.kind != "list" && name.kind != "project")
        return std::nullopt;
    return find(name.kind == "list" ? "tasklist" : "project", name.id);
}

std::optional<qint64> RowStore::ownerOf(const std::string& container)
{
    // Only the owner column: parsing the list's or project's data would cost more than the lookup.
    const ContainerName name = splitContainer(container);
    if (name.kind != "list" && name.kind != "project")
        return std::nullopt;
    const auto row = m_context.sql().selectOne(
        QStringLiteral("SELECT owner_id FROM synced_rows WHERE entity = ? AND id = ?"),
        {textValue(name.kind == "list" ? "tasklist" : "project"), textValue(name.id)});
    if (!row)
        return std::nullopt;
    return sql::integerOf(row->at(0));
}

std::optional<std::string> RowStore::roleIn(qint64 userId, const std::string& container)
{
    if (container.empty())
        return std::nullopt;
    // An absent owner equals no user id, so a container without a stored row falls through to the
    // shares.
    if (ownerOf(container) == userId)
        return "owner";
    return sharedRoleIn(userId, container);
}

std::optional<std::string> RowStore::sharedRoleIn(qint64 userId, const std::string& container)
{
    const auto share = m_context.sql().selectOne(
        QStringLiteral("SELECT role FROM shares WHERE user_id = ? AND container = ? AND status = 'accepted'"),
        {userId, textValue(container)});
    if (!share)
        return std::nullopt;
    return textOf(share->at(0));
}

std::optional<std::string> RowStore::accessTo(qint64 userId, const StoredRow& row)
{
    // The row's own owner comes first, because a row without a container gets no role from roleIn.
    if (row.ownerId == userId)
        return "owner";
    return roleIn(userId, row.container);
}

Json RowStore::view(const StoredRow& stored, qint64 viewerId)
{
    // Works on a copy, so the keys added for this viewer never reach the stored row.
    Json row = stored.row;
    if ((stored.entity == "tasklist" || stored.entity == "project") && stored.ownerId != viewerId) {
        row["shared_role"] = roleIn(viewerId, stored.container).value_or("viewer");
        row["owner_name"] = nameOfUser(m_context, stored.ownerId);
    }
    if (stored.entity == "attachment" && !row.contains("media_url")) {
        const std::string mediaId = stringAt(row, "media");
        if (const auto media = mediaId.empty() ? std::nullopt : find("media", mediaId))
            row["media_url"] = media->row.value("url", Json());
    }
    return row;
}

Json RowStore::pull(qint64 userId, qint64 since)
{
    Json answer = Json::object();
    // An entity without changes still gets an empty array.
    for (const std::string& entity : syncedEntities())
        answer[entity] = Json::array();
    // Collects deleted rows and revocations in one order by seq: deletions at 5 and 9 and a
    // revocation at 7 come out as 5, 7, 9.
    std::multimap<qint64, Json> deletions;
    const auto rows = m_context.sql().select(
        QStringLiteral("SELECT * FROM synced_rows WHERE seq > :since AND %1 ORDER BY seq")
            .arg(QLatin1String(visibleClause)),
        {since, userId});
    for (const sql::Row& row : rows) {
        const StoredRow stored = rowFrom(row);
        if (stored.deleted)
            deletions.emplace(stored.seq, Json{{"entity", stored.entity}, {"id", stored.id}});
        else
            answer[stored.entity].push_back(view(stored, userId));
    }
    // Revocations are matched by user alone, since the rows they name may no longer pass the
    // visibility clause.
    const auto revoked = m_context.sql().select(
        QStringLiteral("SELECT seq, entity, id FROM revocations WHERE user_id = ? AND seq > ?"),
        {userId, since});
    for (const sql::Row& row : revoked)
        deletions.emplace(integerOf(row, "seq"),
                          Json{{"entity", textOf(row, "entity")}, {"id", textOf(row, "id")}});
    answer["deleted"] = Json::array();
    for (auto& [seq, deletion] : deletions)
        answer["deleted"].push_back(std::move(deletion));
    // This can be higher than the seq of every row returned, because rows that this user cannot
    // see take numbers too.
    answer["seq"] = currentSeq(m_context.sql());
    return answer;
}

std::vector<StoredRow> RowStore::inContainer(const std::string& container)
{
    std::vector<StoredRow> result;
    for (const sql::Row& row : m_context.sql().select(
             QStringLiteral("SELECT * FROM synced_rows WHERE container = ? AND deleted = 0 ORDER BY seq"),
             {textValue(container)}))
        result.push_back(rowFrom(row));
    return result;
}

std::vector<StoredRow> RowStore::visibleTo(qint64 userId, const std::string& entity)
{
    std::vector<StoredRow> result;
    for (const sql::Row& row : m_context.sql().select(
             QStringLiteral(
                 "SELECT * FROM synced_rows WHERE entity = :entity AND deleted = 0 AND %1 ORDER BY seq")
                 .arg(QLatin1String(visibleClause)),
             {textValue(entity), userId}))
        result.push_back(rowFrom(row));
    return result;
}

void RowStore::resend(const std::string& container)
{
    // New numbers lift the rows above what a client has already pulled. For a client at 50, rows
    // at 12 and 20 become 51 and 52 if the counter also stood at 50, and the next pull brings
    // them. The rows are read into a vector first, so saving does not disturb the query.
    for (StoredRow& row : inContainer(container))
        save(row);
}

void RowStore::revoke(qint64 userId, const std::string& container)
{
    for (const StoredRow& row : inContainer(container)) {
        // The user's own rows stay visible without the share, so reporting them as deleted would
        // be wrong.
        if (row.ownerId == userId)
            continue;
        m_context.sql().execute(
            QStringLiteral("INSERT INTO revocations (seq, user_id, entity, id) VALUES (?, ?, ?, ?)"),
            {nextSeq(m_context.sql()), userId, textValue(row.entity), textValue(row.id)});
    }
}

} // namespace tavrik::testserver
