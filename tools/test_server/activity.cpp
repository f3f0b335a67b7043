/*
 * Keeps a log of accepted changes and reads it back for one user. recordActivity stores what a
 * later query needs beside each change: its container, its parent and the title it had at that
 * time. activityFor first restricts the log to what the user may see and then narrows it by the
 * filter.
 */
#include "test_server/activity.h"

#include "test_server/entity_rules.h"
#include "test_server/sql_values.h"
#include "test_server/time_format.h"
#include "test_server/users.h"

namespace tavrik::testserver {

namespace {

// Takes the first of the three keys that holds text, so "task" wins over "project_task" and
// "note". Empty when none does.
std::string parentOf(const StoredRow& row)
{
    for (const char* key : {"task", "project_task", "note"}) {
        if (row.row.contains(key) && row.row[key].is_string())
            return row.row[key].get<std::string>();
    }
    return {};
}

} // namespace

void recordActivity(ServerContext& context, qint64 actorId, const StoredRow& row, const std::string& op)
{
    // Just these three entities hang below another row. A task may carry similar keys, but its
    // parent is stored as empty.
    const bool hasParent =
        row.entity == "subtask" || row.entity == "taskcomment" || row.entity == "attachment";
    context.sql().execute(
        QStringLiteral(
            "INSERT INTO activity (actor_id, entity, entity_id, parent_id, op, title, container, at_ms) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {actorId, textValue(row.entity), textValue(row.id),
         textValue(hasParent ? parentOf(row) : std::string()), textValue(op), textValue(titleOf(row.row)),
         textValue(row.container), context.nowMs()});
}

Json activityFor(ServerContext& context, qint64 userId, const ActivityFilter& filter)
{
    // The outer parentheses matter: AND binds tighter than OR, so without them the filters
    // appended below would restrict only the last alternative. Each added "?" needs its value
    // pushed in the same order.
    QString where = QStringLiteral(
        "(a.actor_id = ? OR a.container IN (SELECT container FROM synced_rows WHERE owner_id = ? AND entity "
        "IN "
        "('tasklist', 'project')) OR a.container IN (SELECT container FROM shares WHERE user_id = ? AND "
        "status = 'accepted'))");
    std::vector<sql::Value> args = {userId, userId, userId};
    if (filter.listId) {
        where += QStringLiteral(" AND a.container = ?");
        args.push_back(textValue(containerName("list", *filter.listId)));
    }
    if (filter.projectId) {
        where += QStringLiteral(" AND a.container = ?");
        args.push_back(textValue(containerName("project", *filter.projectId)));
    }
    // Matching the parent too brings in changes to the task's subtasks, comments and attachments.
    if (filter.taskId) {
        where += QStringLiteral(" AND (a.entity_id = ? OR a.parent_id = ?)");
        args.push_back(textValue(*filter.taskId));
        args.push_back(textValue(*filter.taskId));
    }
    // Has to be pushed last, as LIMIT holds the final placeholder.
    args.push_back(qint64(filter.limit));
    Json entries = Json::array();
    for (const auto& row : context.sql().select(
             QStringLiteral("SELECT a.* FROM activity a WHERE %1 ORDER BY a.n DESC LIMIT ?").arg(where),
             args)) {
        const std::string title = textOf(row, "title");
        entries.push_back({{"id", integerOf(row, "n")},
                           {"entity", textOf(row, "entity")},
                           {"entity_id", textOf(row, "entity_id")},
                           {"op", textOf(row, "op")},
                           {"actor_name", nameOfUser(context, integerOf(row, "actor_id"))},
                           {"title", title.empty() ? Json() : Json(title)},
                           {"at", isoUtc(integerOf(row, "at_ms"))}});
    }
    return entries;
}

} // namespace tavrik::testserver
