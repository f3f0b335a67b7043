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
    const auto mutations = body.find("mutations");
    if (mutations == body.end() || !mutations->is_array())
        throw fieldError("mutations", "Expected a list of items.");
    ServerContext& context = call.context;
    PushedBody& pushed = context.pushedBodies.emplace_back(PushedBody{call.request.body});
    Json results = Json::array();
    results.get_ref<Json::array_t&>().reserve(mutations->size());
    context.sql().transaction([&] {
        PushApplier applier(context, call.user());
        for (const Json& mutation : *mutations) {
            ++pushed.handled;
            results.push_back(applier.apply(mutation));
        }
        applier.finish();
    });
    Json answer = Json::object();
    answer["results"] = std::move(results);
    answer["seq"] = currentSeq(context.sql());
    call.json(200, answer);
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
