/*
 * Imitates a Google Calendar connection with one calendars row per user and no traffic to Google.
 * The presence of the row is the connection: connect writes it, disconnect deletes it, and
 * setEnabled and syncNow refuse to run without it. Connecting depends on a refresh token whose
 * hash is already in google_grants. The status answers are built by reading the row again after a
 * change.
 */
#include "test_server/crypto.h"
#include "test_server/json_access.h"
#include "test_server/routes.h"
#include "test_server/rows.h"
#include "test_server/sql_values.h"
#include "test_server/time_format.h"

namespace tavrik::testserver {

namespace {

std::optional<sql::Row> connection(Call& call)
{
    return call.context.sql().selectOne(QStringLiteral("SELECT * FROM calendars WHERE user_id = ?"),
                                        {call.user()});
}

// Turns a missing connection into a bad request, so callers can rely on the row being there.
sql::Row requireConnection(Call& call)
{
    auto row = connection(call);
    if (!row)
        throw badRequest("Google Calendar is not connected.");
    return *row;
}

Json statusOf(Call& call)
{
    const auto row = connection(call);
    // Having no connection is a normal answer here, with the same four keys as a connected one, so
    // the client needs no separate case.
    if (!row)
        return {{"connected", false}, {"enabled", false}, {"last_sync_at", nullptr}, {"last_error", ""}};
    return {{"connected", true},
            {"enabled", integerOf(*row, "enabled") != 0},
            {"last_sync_at",
             isNullAt(*row, "last_sync_at") ? Json() : Json(isoUtc(integerOf(*row, "last_sync_at")))},
            {"last_error", textOf(*row, "last_error")}};
}

void status(Call& call)
{
    call.json(200, statusOf(call));
}

// Only a calendar grant that the identity provider issued connects the calendar.
void connect(Call& call)
{
    const Json body = call.body();
    const std::string refreshToken = stringAt(body, "refresh_token");
    if (stringAt(body, "client").empty())
        throw fieldError("client", "This field is required.");
    // Grants are looked up by the SHA-256 of the token, so the token has to be hashed the same way
    // here. An empty token skips the query and is refused like an unknown one.
    const bool granted =
        !refreshToken.empty() && call.context.sql()
                                     .selectOne(QStringLiteral("SELECT 1 FROM google_grants WHERE hash = ?"),
                                                {textValue(sha256Hex(refreshToken))})
                                     .has_value();
    if (!granted)
        throw badRequest("Google did not accept the authorisation. Connect again.");
    // Writes a complete new row, so a connection starts enabled, with no sync time and no error.
    call.context.sql().execute(
        QStringLiteral("INSERT OR REPLACE INTO calendars (user_id, enabled, last_sync_at, "
                       "last_error) VALUES (?, 1, NULL, '')"),
        {call.user()});
    call.json(200, statusOf(call));
}

void setEnabled(Call& call)
{
    // Called for its exception alone. Without it, the UPDATE would match no row and the call would
    // still answer 200.
    requireConnection(call);
    const Json body = call.body();
    // The null default makes a missing key fail the same check as a value of the wrong type, so
    // body["enabled"] below is known to exist.
    if (!body.value("enabled", Json()).is_boolean())
        throw fieldError("enabled", "Must be a valid boolean.");
    call.context.sql().execute(QStringLiteral("UPDATE calendars SET enabled = ? WHERE user_id = ?"),
                               {qint64(body["enabled"].get<bool>() ? 1 : 0), call.user()});
    call.json(200, statusOf(call));
}

// Tasks with a date are what would go to the calendar; nothing comes back from a calendar that
// does not exist.
void syncNow(Call& call)
{
    requireConnection(call);
    qint64 pushed = 0;
    // Counts tasks whose date is text; a null or absent date adds nothing.
    for (const StoredRow& task : RowStore(call.context).visibleTo(call.user(), "task"))
        pushed += hasString(task.row, "scheduled_date") ? 1 : 0;
    call.context.sql().execute(
        QStringLiteral("UPDATE calendars SET last_sync_at = ?, last_error = '' WHERE user_id = ?"),
        {call.context.nowMs(), call.user()});
    call.json(200, {{"pushed", pushed}, {"pulled", 0}});
}

// Deleting nothing is no error, so repeating the call gives the same answer.
void disconnect(Call& call)
{
    call.context.sql().execute(QStringLiteral("DELETE FROM calendars WHERE user_id = ?"), {call.user()});
    call.noContent();
}

} // namespace

void addCalendarRoutes(Router& router)
{
    router.get(api("/integrations/gcal/"), Access::SignedIn, status);
    router.patch(api("/integrations/gcal/"), Access::SignedIn, setEnabled);
    router.del(api("/integrations/gcal/"), Access::SignedIn, disconnect);
    router.post(api("/integrations/gcal/connect/"), Access::SignedIn, connect);
    router.post(api("/integrations/gcal/sync/"), Access::SignedIn, syncNow);
}

} // namespace tavrik::testserver
