/*
 * Serves the endpoints that list, create and delete public links, and the page that such a link
 * opens. The three signed-in handlers pass the link's kind and target through checkTarget before
 * they list, add or remove anything, so an item that the user cannot see answers like one that
 * does not exist. A link row names its item and holds no copy of it, so showPage looks the item up
 * on each visit and shows its current content. Links say "list" where the row store says
 * "tasklist", and entityOfKind translates whenever a link's kind is used to find a row.
 */
#include "test_server/crypto.h"
#include "test_server/html_page.h"
#include "test_server/json_access.h"
#include "test_server/routes.h"
#include "test_server/rows.h"
#include "test_server/sql_values.h"
#include "test_server/time_format.h"
#include "platform/uuid.h"

#include <regex>

namespace tavrik::testserver {

namespace {

// A kind other than "list" passes unchanged: "note" stays "note", while "list" becomes "tasklist".
std::string entityOfKind(const std::string& kind)
{
    return kind == "list" ? "tasklist" : kind;
}

Json linkJson(ServerContext& context, const sql::Row& row)
{
    return {{"id", textOf(row, "id")},
            {"kind", textOf(row, "kind")},
            {"target", textOf(row, "target")},
            {"url", context.origin + "/p/" + textOf(row, "token")},
            {"created_at", isoUtc(integerOf(row, "created_at"))}};
}

// The item a link may publish: a task, note or list that the user may see.
void checkTarget(Call& call, const std::string& kind, const std::string& target)
{
    if (kind != "task" && kind != "note" && kind != "list")
        throw fieldError("kind", "\"" + kind + "\" is not a valid choice.");
    // Missing, deleted and inaccessible items all give the same not-found answer, so the reply
    // does not tell which it was.
    RowStore rows(call.context);
    const auto item = rows.find(entityOfKind(kind), target);
    if (!item || item->deleted || !rows.accessTo(call.user(), *item))
        throw notFound();
}

void listLinks(Call& call)
{
    // A missing kind becomes an empty string, which checkTarget refuses as an invalid choice.
    const std::string kind = call.query("kind").value_or("");
    const std::string target = call.query("target").value_or("");
    checkTarget(call, kind, target);
    Json links = Json::array();
    // rowid settles the order of links that were created in the same millisecond.
    for (const auto& row : call.context.sql().select(
             QStringLiteral(
                 "SELECT * FROM public_links WHERE kind = ? AND target = ? ORDER BY created_at, rowid"),
             {textValue(kind), textValue(target)}))
        links.push_back(linkJson(call.context, row));
    call.json(200, links);
}

void createLink(Call& call)
{
    const Json body = call.body();
    const std::string kind = stringAt(body, "kind");
    const std::string target = stringAt(body, "target");
    checkTarget(call, kind, target);
    sql::Connection& db = call.context.sql();
    // The id the client made finds the link that an earlier copy of this request made. A request without
    // one makes a new link, as the real server does.
    std::string id = stringAt(body, "id");
    // An id sent as an empty string does not count as left out: it reaches the pattern, which
    // needs at least one character, and is refused.
    if (id.empty() && !body.contains("id"))
        id = newUuidV4().toStdString();
    else if (!std::regex_match(id, std::regex("[A-Za-z0-9_-]{1,64}")))
        throw fieldError("id", "Enter a valid id.");
    const sql::Value linkId = textValue(id);
    if (const auto existing =
            db.selectOne(QStringLiteral("SELECT * FROM public_links WHERE id = ?"), {linkId})) {
        // Only a repeat by the same user for the same kind and target gets the stored link back,
        // with 200 instead of 201. Any other use of a taken id is an error, and the stored link
        // stays as it was.
        if (integerOf(*existing, "owner_id") != call.user() || textOf(*existing, "kind") != kind ||
            textOf(*existing, "target") != target)
            throw fieldError("id", "This id is already in use.");
        call.json(200, linkJson(call.context, *existing));
        return;
    }
    db.execute(QStringLiteral("INSERT INTO public_links (id, owner_id, kind, target, token, created_at) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {linkId, call.user(), textValue(kind), textValue(target), textValue(randomToken(18)),
                call.context.nowMs()});
    // Reading the row back lets linkJson build this answer from the stored columns, as it does for
    // the others. The dereference relies on the insert above.
    call.json(201,
              linkJson(call.context,
                       *db.selectOne(QStringLiteral("SELECT * FROM public_links WHERE id = ?"), {linkId})));
}

void deleteLink(Call& call)
{
    sql::Connection& db = call.context.sql();
    const auto link =
        db.selectOne(QStringLiteral("SELECT * FROM public_links WHERE id = ?"), {textValue(call.arg(1))});
    if (!link)
        throw notFound();
    checkTarget(call, textOf(*link, "kind"), textOf(*link, "target"));
    db.execute(QStringLiteral("DELETE FROM public_links WHERE id = ?"), {textValue(call.arg(1))});
    call.noContent();
}

std::string paragraphs(const std::string& text)
{
    // pre-wrap keeps the line breaks of the plain text, and empty text gives no paragraph at all.
    return text.empty() ? std::string() : "<p style=\"white-space:pre-wrap\">" + escapeHtml(text) + "</p>";
}

// The read-only page that anyone with the link sees.
void showPage(Call& call)
{
    sql::Connection& db = call.context.sql();
    const auto link =
        db.selectOne(QStringLiteral("SELECT * FROM public_links WHERE token = ?"), {textValue(call.arg(1))});
    RowStore rows(call.context);
    // An unknown token leaves the item empty, so it ends in the same 404 as a link whose item was
    // deleted.
    const auto item =
        link ? rows.find(entityOfKind(textOf(*link, "kind")), textOf(*link, "target")) : std::nullopt;
    if (!item || item->deleted) {
        call.html(404, htmlPage("Not found", "<p>This link no longer works.</p>"));
        return;
    }
    const Json& row = item->row;
    std::string body;
    if (item->entity == "note") {
        body = paragraphs(stringAt(row, "body"));
    } else if (item->entity == "task") {
        body = paragraphs(stringAt(row, "description"));
    } else {
        body = "<ul>";
        // The container also holds the list's own row and the subtasks and comments of its tasks,
        // hence the filter on the entity. Deleted rows are already left out by inContainer.
        for (const StoredRow& task : rows.inContainer(item->container)) {
            // A task without "done" reads as null, which does not equal true, so its box stays
            // empty.
            if (task.entity == "task")
                body += std::string("<li>") +
                        (task.row.value("done", Json()) == true ? "&#9745; " : "&#9744; ") +
                        escapeHtml(stringAt(task.row, "title")) + "</li>";
        }
        body += "</ul>";
    }
    call.html(200, htmlPage(stringAt(row, "title", stringAt(row, "name", "Tavrik")), body));
}

} // namespace

void addPublicLinkRoutes(Router& router)
{
    // The group captured by a pattern is what the handler reads as call.arg(1): the link's id for
    // deletion, its token for the page.
    router.get(api("/public-links/"), Access::SignedIn, listLinks);
    router.post(api("/public-links/"), Access::SignedIn, createLink);
    router.del(api("/public-links/([^/]+)/"), Access::SignedIn, deleteLink);
    router.get("/p/([A-Za-z0-9_-]+)", Access::Public, showPage);
}

} // namespace tavrik::testserver
