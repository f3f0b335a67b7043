/*
 * Answers the smaller service requests: the offered application version, file downloads, the
 * activity list and tasks sent in by outside systems. Settings and the clock come from the shared
 * context. The external task route does the most: it turns an API key into a user, checks the
 * body, picks a list, and only then builds a row and passes it through RowStore, so that it
 * reaches clients by the same pull as any other change.
 */
#include "test_server/activity.h"
#include "test_server/json_access.h"
#include "test_server/routes.h"
#include "test_server/rows.h"
#include "test_server/sql_values.h"
#include "test_server/time_format.h"
#include "test_server/users.h"
#include "platform/uuid.h"

#include <QDate>

#include <regex>

namespace tavrik::testserver {

namespace {

void appVersion(Call& call)
{
    call.json(200, call.context.settings.appVersion);
}

void download(Call& call)
{
    const auto& downloads = call.context.settings.downloads;
    const auto found = downloads.find(call.arg(1));
    if (found == downloads.end())
        throw notFound();
    if (found->second.sendsLength) {
        call.response.set_content(found->second.bytes, "application/zip");
        return;
    }
    // The provider is called while the response is being written, after the handler has returned
    // and the context's mutex is free. It therefore owns a copy of the bytes instead of pointing
    // into `downloads`.
    auto bytes = std::make_shared<std::string>(found->second.bytes);
    call.response.set_chunked_content_provider(
        "application/zip", [bytes](size_t offset, httplib::DataSink& sink) {
            // Small pieces, so that a client sees the download arrive in several steps.
            const size_t piece = std::min<size_t>(4096, bytes->size() - offset);
            // For 10000 bytes the pieces are 4096, 4096 and 1808, and the last one also ends the
            // stream. An empty file writes nothing and ends at once.
            if (piece > 0)
                sink.write(bytes->data() + offset, piece);
            if (offset + piece >= bytes->size())
                sink.done();
            return true;
        });
}

// An absent key means no filter, while a key given without a value is refused, so a blank id is
// not mistaken for either.
std::optional<std::string> idQuery(Call& call, const char* key)
{
    const auto value = call.query(key);
    if (value && value->empty())
        throw fieldError(key, "This field may not be blank.");
    return value;
}

void activity(Call& call)
{
    ActivityFilter filter{idQuery(call, "list"), idQuery(call, "project"), idQuery(call, "task")};
    if (const auto limit = call.query("limit")) {
        // The pattern runs first because std::stoi throws on text without digits and on numbers
        // too large for an int. It still lets through 0 and 201 to 999, which the comparisons
        // refuse.
        if (!std::regex_match(*limit, std::regex("[0-9]{1,3}")) || std::stoi(*limit) < 1 ||
            std::stoi(*limit) > 200)
            throw fieldError("limit", "Enter a whole number from 1 to 200.");
        filter.limit = std::stoi(*limit);
    }
    call.json(200, activityFor(call.context, call.user(), filter));
}

// The user's day, from the time zone offset the client sent at sign-in.
std::string todayOf(ServerContext& context, const User& user)
{
    // The offset is in minutes: 180 adds 10,800,000 ms, so 22:30 UTC already counts as the next
    // day. Without an integer offset the day is taken from the unshifted clock.
    const Json offset = user.profile.value("tz_offset", Json());
    const qint64 offsetMs = offset.is_number_integer() ? offset.get<qint64>() * 60 * 1000 : 0;
    return isoDay(context.nowMs() + offsetMs);
}

// A list named in the body must exist, not be deleted and be writable by the user; each failure
// gives the same answer, which does not reveal whether the list exists. Without a name, the user's
// own main list is taken, and a list with no "space" counts as "work". The owner check keeps out
// main lists that others have shared.
std::optional<StoredRow> targetList(Call& call, RowStore& rows, const Json& body)
{
    if (hasString(body, "list")) {
        auto list = rows.find("tasklist", body["list"].get<std::string>());
        const auto role = list ? rows.accessTo(call.user(), *list) : std::nullopt;
        if (!list || list->deleted || !role || *role == "viewer")
            throw fieldError("list", "No such list.");
        return list;
    }
    for (const StoredRow& list : rows.visibleTo(call.user(), "tasklist")) {
        if (list.ownerId == call.user() && list.row.value("is_main", Json()) == true &&
            stringAt(list.row, "space", "work") == "work")
            return list;
    }
    return std::nullopt;
}

// Tasks from outside systems, authorised by one of the user's API keys instead of a sign-in.
void externalTask(Call& call)
{
    ServerContext& context = call.context;
    const std::string key = call.request.get_header_value("X-API-Key");
    const auto owner =
        key.empty() ? std::nullopt
                    : context.sql().selectOne(QStringLiteral("SELECT user_id FROM api_keys WHERE key = ?"),
                                              {textValue(key)});
    if (!owner)
        throw HttpError(401, {{"detail", "Invalid API key."}});
    // The route is public, so the user is known only from here on; the later steps read it through
    // call.user().
    call.userId = sql::integerOf(owner->at(0));
    context.sql().execute(QStringLiteral("UPDATE api_keys SET last_used_at = ? WHERE key = ?"),
                          {context.nowMs(), textValue(key)});

    const Json body = call.body();
    const std::string title = stringAt(body, "title");
    if (title.find_first_not_of(" \t\r\n") == std::string::npos)
        throw fieldError("title", "This field is required.");
    std::string day = todayOf(context, *findUser(context, call.user()));
    if (body.contains("scheduled_date")) {
        day = stringAt(body, "scheduled_date");
        // The length is checked too, because Qt's ISO parsing can accept further text after a full
        // date.
        if (!QDate::fromString(QString::fromStdString(day), Qt::ISODate).isValid() || day.size() != 10)
            throw fieldError("scheduled_date", "Date has wrong format. Use YYYY-MM-DD.");
    }
    const Json priority = body.value("priority", Json(0));
    if (!priority.is_number_integer() || priority.get<int>() < 0 || priority.get<int>() > 3)
        throw fieldError("priority", "Enter a whole number from 0 to 3.");

    RowStore rows(context);
    const auto list = targetList(call, rows, body);
    if (!list)
        throw badRequest("You have no main list yet.");
    // The new task goes after the last one: positions 0, 4 and 2 give 5, and a list without tasks
    // gives 0.
    qint64 position = 0;
    for (const StoredRow& task : rows.inContainer(list->container)) {
        if (task.entity == "task" && task.row.value("position", Json()).is_number_integer())
            position = std::max(position, task.row["position"].get<qint64>() + 1);
    }
    const std::string id = newUuidV4().toStdString();
    // The task belongs to the list's owner, who may not be the key's user when the list is shared.
    // The container is what gives everybody else on the list access to it.
    StoredRow task{"task", id, list->ownerId, list->container};
    task.row = {{"id", id},
                {"list", list->id},
                {"title", title},
                {"type", "text"},
                {"transcript", ""},
                {"done", false},
                {"done_at", nullptr},
                {"scheduled_date", day},
                {"carried_since", nullptr},
                {"is_recurring", false},
                {"recurrence", "none"},
                {"recur_weekday", nullptr},
                {"reminder_at", nullptr},
                {"reminder_time", ""},
                {"position", position},
                {"color", stringAt(list->row, "color", "#3563e9")},
                {"priority", priority},
                {"source", stringAt(body, "source", "api")},
                {"assignee", ""},
                {"assignees", ""},
                {"description", stringAt(body, "note")},
                {"focused", false},
                {"tags", Json::array()},
                {"media", nullptr},
                {"ref_task", nullptr},
                {"ref_project_task", nullptr}};
    // Stamping comes before saving so that the stored row carries its times. The save takes a new
    // sequence number, which brings the task into the next pull.
    rows.stamp(task, context.nowMs());
    rows.save(task);
    recordActivity(context, call.user(), task, "create");
    call.json(201, task.row);
}

} // namespace

void addServiceRoutes(Router& router)
{
    router.get(api("/app/version/"), Access::Public, appVersion);
    router.get(R"(/downloads/([A-Za-z0-9._-]+))", Access::Public, download);
    router.get(api("/activity/"), Access::SignedIn, activity);
    router.post(api("/external/tasks/"), Access::Public, externalTask);
}

} // namespace tavrik::testserver
