#include "test_server/mutation_list.h"
#include "test_server/push.h"
#include "test_server/routes.h"
#include "test_server/rows.h"
#include "test_server/server_schema.h"

#include <cctype>

namespace tavrik::testserver {

namespace {

void push(Call& call)
{
    const MutationList mutations(call.request.body);
    ServerContext& context = call.context;
    PushedBody& pushed = context.pushedBodies.emplace_back(PushedBody{call.request.body});
    // Each result is written out as soon as it is made: the answer is the same text as the whole answer
    // built as one JSON value and written at the end, without holding thousands of values.
    std::string answer = R"({"results":[)";
    // A result is a fraction of the change it answers: reserving a quarter of the body spares the
    // answer a dozen doublings of a large text.
    answer.reserve(call.request.body.size() / 4);
    context.sql().transaction([&] {
        PushApplier applier(context, call.user());
        mutations.forEach([&](const Json& mutation) {
            if (pushed.handled++ > 0)
                answer += ',';
            answer += applier.apply(mutation).dump();
        });
        applier.finish();
    });
    answer += R"(],"seq":)" + std::to_string(currentSeq(context.sql())) + '}';
    call.response.status = 200;
    call.response.body = std::move(answer);
    call.response.set_header("Content-Type", "application/json; charset=utf-8");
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
