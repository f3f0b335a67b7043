/*
 * Keeps user accounts in the users table and builds the JSON that describes them. Addresses are
 * normalised on creation and on lookup, so both sides compare the same form. Creating an account
 * also picks a free username and adds two main lists, and rows read back pass through one
 * conversion that guarantees a profile object.
 */
#include "test_server/users.h"

#include "test_server/organisations.h"
#include "test_server/rows.h"
#include "test_server/sql_values.h"
#include "platform/uuid.h"

#include <algorithm>
#include <cctype>

namespace tavrik::testserver {

namespace {

User userFrom(const sql::Row& row)
{
    User user{integerOf(row, "id"), textOf(row, "email"), textOf(row, "username"), textOf(row, "name")};
    const Json profile = Json::parse(textOf(row, "profile"), nullptr, false);
    // Unreadable or non-object text leaves the default empty object, which matters because value()
    // in userSummary and profileOf throws on anything else.
    if (profile.is_object())
        user.profile = profile;
    return user;
}

std::string uniqueUsername(ServerContext& context, const std::string& email)
{
    std::string base;
    for (char c : email.substr(0, email.find('@'))) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')
            base += c;
    }
    // A local part made up only of dropped characters would otherwise give an empty username.
    if (base.empty())
        base = "user";
    std::string candidate = base;
    for (int n = 2; context.sql().selectOne(QStringLiteral("SELECT 1 FROM users WHERE username = ?"),
                                            {textValue(candidate)});
         ++n)
        candidate = base + std::to_string(n);
    return candidate;
}

void createMainList(ServerContext& context, qint64 ownerId, const std::string& space, int position)
{
    RowStore rows(context);
    const std::string id = newUuidV4().toStdString();
    StoredRow list{"tasklist", id, ownerId, containerName("list", id), Json::object()};
    list.row = {{"id", id},           {"name", "Today"},       {"color", "#3563e9"},
                {"is_main", true},    {"position", position},  {"archived", false},
                {"project", nullptr}, {"project_main", false}, {"space", space}};
    rows.stamp(list, context.nowMs());
    rows.save(list);
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Blank text must leave here, since substr throws when it starts at npos.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

std::string normaliseEmail(const std::string& email)
{
    std::string result = trimmed(email);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return result;
}

// Asks for exactly one "@", not in first place, and a domain whose first dot is not at its start
// and which does not end in one. Nothing is trimmed, so an address with a space around it fails;
// normalise it first.
bool isValidEmail(const std::string& email)
{
    const auto at = email.find('@');
    if (email.empty() || email.size() > 254 || at == 0 || at == std::string::npos || at != email.rfind('@'))
        return false;
    const std::string domain = email.substr(at + 1);
    const auto dot = domain.find('.');
    // For "a@" the domain is empty, and the npos test stops the condition before back() is called
    // on it.
    if (dot == std::string::npos || dot == 0 || domain.back() == '.')
        return false;
    return std::none_of(email.begin(), email.end(),
                        [](unsigned char c) { return std::isspace(c) || c < 0x20; });
}

std::optional<User> findUser(ServerContext& context, qint64 id)
{
    const auto row = context.sql().selectOne(QStringLiteral("SELECT * FROM users WHERE id = ?"), {id});
    if (!row)
        return std::nullopt;
    return userFrom(*row);
}

std::optional<User> findUserByEmail(ServerContext& context, const std::string& email)
{
    const auto row = context.sql().selectOne(QStringLiteral("SELECT * FROM users WHERE email = ?"),
                                             {textValue(normaliseEmail(email))});
    if (!row)
        return std::nullopt;
    return userFrom(*row);
}

User createUser(ServerContext& context, const std::string& email, const std::string& name)
{
    // One transaction spans the username search, the user row and both lists, so an account is not
    // stored without its lists.
    return context.sql().transaction([&] {
        User user;
        user.email = normaliseEmail(email);
        user.username = uniqueUsername(context, user.email);
        // The default is the username, including a number added to make it unique.
        user.name = name.empty() ? user.username : name;
        context.sql().execute(
            QStringLiteral(
                "INSERT INTO users (email, username, name, profile, created_at) VALUES (?, ?, ?, ?, ?)"),
            {textValue(user.email), textValue(user.username), textValue(user.name),
             textValue(user.profile.dump()), context.nowMs()});
        // Read before the lists are saved, since they need it as their owner and later inserts may
        // change the last row id.
        user.id = context.sql().lastInsertRowId();
        createMainList(context, user.id, "work", 0);
        createMainList(context, user.id, "personal", 1);
        return user;
    });
}

// The username is not written, so a change to it in the struct is lost. The address is stored as
// given and must already be normalised for findUserByEmail to match it.
void saveUser(ServerContext& context, const User& user)
{
    context.sql().execute(
        QStringLiteral("UPDATE users SET email = ?, name = ?, profile = ? WHERE id = ?"),
        {textValue(user.email), textValue(user.name), textValue(user.profile.dump()), user.id});
}

// An unknown id gives an empty string.
std::string nameOfUser(ServerContext& context, qint64 id)
{
    const auto user = findUser(context, id);
    return user ? user->name : std::string();
}

Json userSummary(const User& user)
{
    return {{"id", user.id},
            {"name", user.name},
            {"username", user.username},
            {"email", user.email},
            {"avatar_url", user.profile.value("avatar_url", Json())}};
}

Json profileOf(ServerContext& context, const User& user)
{
    Json profile = userSummary(user);
    // Settings the user has not stored appear as null, so the client finds each of these keys in
    // the answer.
    for (const char* key :
         {"phone_number", "theme_mode", "palette", "work_days", "active_space", "timezone", "tz_offset"})
        profile[key] = user.profile.value(key, Json());
    const std::string& whatsapp = context.settings.whatsappNumber;
    profile["whatsapp_number"] = whatsapp.empty() ? Json() : Json(whatsapp);
    profile["organisation"] = organisationOf(context, user.id);
    profile["departments"] = departmentsOf(context, user.id);
    return profile;
}

} // namespace tavrik::testserver
