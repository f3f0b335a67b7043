/*
 * Turns a verified address into a signed-in account: the profile is updated and saved before
 * tokens are issued for its id. The name is used only for a new account, so an existing one keeps
 * its own.
 */
#include "test_server/sign_in.h"

#include "test_server/http_call.h"
#include "test_server/tokens.h"
#include "test_server/users.h"

namespace tavrik::testserver {

Json completeSignIn(ServerContext& context, const std::string& email, const std::string& name,
                    const Json& timeZone)
{
    auto user = findUserByEmail(context, email);
    const bool created = !user;
    if (created)
        user = createUser(context, email, name);
    // Merges key by key, so a setting the client left out keeps its stored value.
    for (const auto& [key, value] : timeZone.items())
        user->profile[key] = value;
    saveUser(context, *user);
    const TokenPair tokens = issueTokens(context, user->id);
    return {{"access", tokens.access}, {"refresh", tokens.refresh}, {"created", created}};
}

Json timeZoneOf(const Json& body)
{
    Json timeZone = Json::object();
    // A key that is present but null is refused too, since null is neither a string nor an
    // integer.
    if (body.contains("timezone")) {
        if (!body["timezone"].is_string())
            throw fieldError("timezone", "Not a valid string.");
        timeZone["timezone"] = body["timezone"];
    }
    if (body.contains("tz_offset")) {
        if (!body["tz_offset"].is_number_integer())
            throw fieldError("tz_offset", "A valid integer is required.");
        timeZone["tz_offset"] = body["tz_offset"];
    }
    return timeZone;
}

} // namespace tavrik::testserver
