#pragma once

#include "platform/json.h"
#include "test_server/server_context.h"

#include <optional>
#include <string>

namespace tavrik::testserver {

struct User {
    qint64 id = 0;
    std::string email;
    std::string username;
    std::string name;
    // Settings the client copies to the server, the phone number and the avatar.
    Json profile = Json::object();
};

// Trimmed and lower-cased, the form addresses are stored and compared in.
std::string normaliseEmail(const std::string& email);
bool isValidEmail(const std::string& email);

std::optional<User> findUser(ServerContext& context, qint64 id);
std::optional<User> findUserByEmail(ServerContext& context, const std::string& email);
// A new account with its main list in each space; the name defaults to the address's local part.
User createUser(ServerContext& context, const std::string& email, const std::string& name = {});
void saveUser(ServerContext& context, const User& user);
std::string nameOfUser(ServerContext& context, qint64 id);

// The user as other people see them: id, name, username, e-mail and avatar.
Json userSummary(const User& user);
// The signed-in user's own profile, as "/auth/me/" answers it.
Json profileOf(ServerContext& context, const User& user);

} // namespace tavrik::testserver
