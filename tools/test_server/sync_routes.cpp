#include "test_server/push.h"
#include "test_server/routes.h"
#include "test_server/rows.h"
#include "test_server/server_schema.h"

#include <cctype>

namespace tavrik::testserver {

namespace {

void push(Call& call)
{
    const Json body = call.body();
    if (!body.contains("mutations") || !body["mutations"].is_array())
        throw fieldError("mutations", "Expected a list of items.");
    ServerContext& context = call.context;
    Json results = Json::array();
    context.sql().transaction([&] {
        for (const Json& mutation : body["mutations"]) {
            context.pushedMutations.push_back(mutation);
            results.push_back(applyMutation(context, call.user(), mutation));
        }
    });
    call.json(200, {{"results", results}, {"seq", currentSeq(context.sql())}});
}

void pull(Call& call)
{
    const std::string since = call.query("since").value_or("0");
    if (since.empty() || since.size() > 18 ||
        !std::all_of(since.begin(), since.end(), [](unsigned char c) { return std::isdigit(c); }))
        throw fieldError("since", "A valid integer is required.");
    call.json(200, RowStore(call.context).pull(call.user(), std::stoll(since)));
}

} // namespace

void addSyncRoutes(Router& router)
{
    router.post(api("/sync/"), Access::SignedIn, push);
    router.get(api("/sync/"), Access::SignedIn, pull);
}

} // namespace tavrik::testserver
