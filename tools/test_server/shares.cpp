/*
 * Stores who has access to which list or project, and keeps the sync in step when that access
 * changes. Reads go through one select helper and writes replace the whole record. saveShare by
 * itself moves no rows: acceptShare and removeShare also call RowStore, so a change that grants or
 * ends access should go through them.
 */
#include "test_server/shares.h"

#include "test_server/rows.h"
#include "test_server/sql_values.h"
#include "test_server/time_format.h"
#include "test_server/users.h"

namespace tavrik::testserver {

namespace {

Share shareFrom(const sql::Row& row)
{
    Share share{textOf(row, "id"), integerOf(row, "owner_id"), textOf(row, "container"),
                textOf(row, "email")};
    if (!isNullAt(row, "user_id"))
        share.userId = integerOf(row, "user_id");
    share.role = textOf(row, "role");
    share.status = textOf(row, "status");
    share.department = textOf(row, "department");
    share.createdAt = integerOf(row, "created_at");
    return share;
}

// `where` becomes part of the SQL text, so it must be a fixed condition with its values passed in
// `args`. Saving a share gives it a new rowid, so among shares created in the same millisecond the
// one saved last comes last.
std::vector<Share> select(ServerContext& context, const QString& where, const std::vector<sql::Value>& args)
{
    std::vector<Share> shares;
    for (const auto& row : context.sql().select(
             QStringLiteral("SELECT * FROM shares WHERE %1 ORDER BY created_at, rowid").arg(where), args))
        shares.push_back(shareFrom(row));
    return shares;
}

} // namespace

std::optional<Share> findShare(ServerContext& context, const std::string& id)
{
    auto shares = select(context, QStringLiteral("id = ?"), {textValue(id)});
    if (shares.empty())
        return std::nullopt;
    return shares.front();
}

std::optional<Share> findShareFor(ServerContext& context, const std::string& container,
                                  const std::string& email)
{
    auto shares = select(context, QStringLiteral("container = ? AND email = ?"),
                         {textValue(container), textValue(email)});
    if (shares.empty())
        return std::nullopt;
    return shares.front();
}

std::vector<Share> sharesOf(ServerContext& context, const std::string& container)
{
    return select(context, QStringLiteral("container = ?"), {textValue(container)});
}

// Replaces the record with the same id, so the caller must pass a completely filled share. A
// missing user and an empty department are stored as NULL.
void saveShare(ServerContext& context, const Share& share)
{
    context.sql().execute(QStringLiteral("INSERT OR REPLACE INTO shares (id, owner_id, container, email, "
                                         "user_id, role, status, department, "
                                         "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {textValue(share.id), share.ownerId, textValue(share.container),
                           textValue(share.email), share.userId ? sql::Value(*share.userId) : sql::Value(),
                           textValue(share.role), textValue(share.status),
                           share.department.empty() ? sql::Value() : textValue(share.department),
                           share.createdAt});
}

// Changes the caller's share as well as the stored one, so an answer built from it afterwards
// shows the new state.
void acceptShare(ServerContext& context, Share& share, qint64 userId)
{
    share.userId = userId;
    share.status = "accepted";
    saveShare(context, share);
    // The rows may be older than the person's last pull. Someone who has pulled up to 80 would
    // never receive a row numbered 12 unless it is sent again.
    RowStore(context).resend(share.container);
}

void removeShare(ServerContext& context, const Share& share)
{
    context.sql().execute(QStringLiteral("DELETE FROM shares WHERE id = ?"), {textValue(share.id)});
    // A pending or declined share has no rows to take back, so only an accepted one causes
    // deletions.
    if (share.status == "accepted" && share.userId)
        RowStore(context).revoke(*share.userId, share.container);
}

Json shareJson(ServerContext& context, const Share& share)
{
    const ContainerName container = splitContainer(share.container);
    // An invitation not yet tied to an account is looked up by address, so it shows the person's
    // name once they have registered.
    const auto user = share.userId ? findUser(context, *share.userId) : findUserByEmail(context, share.email);
    return {{"id", share.id},
            {"list", container.kind == "list" ? Json(container.id) : Json()},
            {"project", container.kind == "project" ? Json(container.id) : Json()},
            {"email", share.email},
            {"user", user ? Json(user->id) : Json()},
            {"user_name", user ? Json(user->name) : Json()},
            {"role", share.role},
            {"status", share.status},
            {"created_at", isoUtc(share.createdAt)}};
}

} // namespace tavrik::testserver
