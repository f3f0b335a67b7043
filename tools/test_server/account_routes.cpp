/*
 * Serves the signed-in user's own account: profile, avatar and API keys. Handlers that change the
 * profile load a copy of the user through signedInUser, edit it in memory and write it back with
 * saveUser before they answer. The key handlers work directly on the api_keys table and limit
 * listing and deletion to rows of call.user(). Invalid fields leave a handler as exceptions before
 * it writes anything.
 */
#include "test_server/crypto.h"
#include "test_server/files.h"
#include "test_server/routes.h"
#include "test_server/sql_values.h"
#include "test_server/time_format.h"
#include "test_server/users.h"
#include "platform/uuid.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace tavrik::testserver {

namespace {

// A signed-in call can still name an account that no longer resolves, so that case ends in a 401
// instead of dereferencing an empty result. The user is returned by value: edits reach the
// database only through saveUser.
User signedInUser(Call& call)
{
    auto user = findUser(call.context, call.user());
    if (!user)
        throw HttpError(401, {{"detail", "User not found."}, {"code", "user_not_found"}});
    return *user;
}

// The key must exist in the body, because indexing a const Json with an absent key is undefined.
// updateMe meets this by passing keys it is iterating over. Checking the type first turns a number
// or null into a field error rather than a JSON type exception.
std::string textField(const Json& body, const std::string& key)
{
    if (!body[key].is_string())
        throw fieldError(key, "Not a valid string.");
    return body[key].get<std::string>();
}

// Digits only: the client shows the number with "+" in front of what is stored.
Json phoneNumberFrom(const Json& value)
{
    if (value.is_null())
        return nullptr;
    if (!value.is_string())
        throw fieldError("phone_number", "Not a valid string.");
    const std::string text = value.get<std::string>();
    // "+1 (555) 010-0199" becomes "15550100199", 11 digits and so within the 7 to 15 allowed
    // below. A letter or a dot is refused, not dropped.
    std::string digits;
    for (unsigned char c : text) {
        if (std::isdigit(c))
            digits += char(c);
        else if (!std::isspace(c) && c != '+' && c != '-' && c != '(' && c != ')')
            throw fieldError("phone_number", "Enter a valid phone number.");
    }
    // Text made of separators alone, such as "" or "+", clears the number just as null does.
    if (digits.empty())
        return nullptr;
    if (digits.size() < 7 || digits.size() > 15)
        throw fieldError("phone_number", "Enter a valid phone number.");
    return digits;
}

void me(Call& call)
{
    call.json(200, profileOf(call.context, signedInUser(call)));
}

void updateMe(Call& call)
{
    const Json body = call.body();
    User user = signedInUser(call);
    // Keys missing from the body keep their stored value and unknown keys are passed over. Every
    // check throws, so one bad field also discards the edits already made to the local user.
    for (const auto& [key, value] : body.items()) {
        if (key == "email") {
            const std::string email = normaliseEmail(textField(body, key));
            if (!isValidEmail(email))
                throw fieldError(key, "Enter a valid e-mail address.");
            // The lookup needs the normalised form, since that is what gets stored. Comparing ids
            // lets users send their own current address again.
            const auto owner = findUserByEmail(call.context, email);
            if (owner && owner->id != user.id)
                throw fieldError(key, "A user with this e-mail address already exists.");
            user.email = email;
        } else if (key == "phone_number") {
            user.profile[key] = phoneNumberFrom(value);
        } else if (key == "name") {
            const std::string name = textField(body, key);
            if (name.empty() || name.size() > 150)
                throw fieldError(key, "Enter a name of 1 to 150 characters.");
            user.name = name;
        } else if (key == "active_space") {
            const std::string space = textField(body, key);
            if (space != "work" && space != "personal")
                throw fieldError(key, "\"" + space + "\" is not a valid choice.");
            user.profile[key] = space;
        } else if (key == "work_days") {
            const std::string days = textField(body, key);
            // The whole text has to match: "" (no days) and "1,3,5" pass, while "1,8", "1," and
            // "1, 3" fail. Order and repeats are not checked, so "5,1,1" passes.
            if (!std::regex_match(days, std::regex("([1-7](,[1-7])*)?")))
                throw fieldError(key, "Enter weekdays from 1 to 7 separated by commas.");
            user.profile[key] = days;
        } else if (key == "theme_mode" || key == "palette" || key == "timezone") {
            user.profile[key] = textField(body, key);
        } else if (key == "tz_offset") {
            // The JSON type decides: 60 and -60 pass, 60.0 and "60" do not.
            if (!value.is_number_integer())
                throw fieldError(key, "A valid integer is required.");
            user.profile[key] = value;
        }
    }
    saveUser(call.context, user);
    call.json(200, profileOf(call.context, user));
}

// Built from the user id alone, so upload and delete reach the same file without the id being
// stored anywhere: user 7 has "avatar-7".
std::string avatarFileId(qint64 userId)
{
    return "avatar-" + std::to_string(userId);
}

void uploadAvatar(Call& call)
{
    User user = signedInUser(call);
    if (!call.request.has_file("file"))
        throw fieldError("file", "No file was submitted.");
    const auto file = call.request.get_file_value("file");
    const std::string extension = extensionOf(file.filename);
    static const std::vector<std::string> images = {".png", ".jpg", ".jpeg", ".gif", ".webp"};
    std::string lowered = extension;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Empty content is refused whatever its label. Otherwise either sign is enough: a declared
    // image type or a known extension, compared in lower case so that "Me.PNG" counts.
    if (file.content.empty() || (!file.content_type.starts_with("image/") &&
                                 std::find(images.begin(), images.end(), lowered) == images.end()))
        throw fieldError("file", "Upload a valid image.");
    // A declared image type wins over the extension. Without one, the check above has already
    // proved that the extension is in the list, so dropping its first character removes the dot:
    // ".png" gives "image/png".
    const std::string contentType =
        file.content_type.starts_with("image/") ? file.content_type : "image/" + lowered.substr(1);
    // The file is stored before the user is saved because the profile needs the URL that storeFile
    // returns.
    user.profile["avatar_url"] =
        storeFile(call.context, avatarFileId(user.id), user.id, contentType, file.content, file.filename);
    saveUser(call.context, user);
    call.json(200, profileOf(call.context, user));
}

void deleteAvatar(Call& call)
{
    User user = signedInUser(call);
    removeFile(call.context, avatarFileId(user.id));
    user.profile["avatar_url"] = nullptr;
    saveUser(call.context, user);
    call.noContent();
}

// Shared by listing and creation, so both answer with the same shape. A key that has not been used
// yet shows null for last_used_at.
Json apiKeyFrom(const sql::Row& row)
{
    return {{"id", textOf(row, "id")},
            {"name", textOf(row, "name")},
            {"key", textOf(row, "key")},
            {"created_at", isoUtc(integerOf(row, "created_at"))},
            {"last_used_at",
             isNullAt(row, "last_used_at") ? Json() : Json(isoUtc(integerOf(row, "last_used_at")))}};
}

void listApiKeys(Call& call)
{
    Json keys = Json::array();
    // rowid settles the order of keys created in the same millisecond. Starting from an array
    // makes a user without keys get [] rather than null.
    for (const auto& row : call.context.sql().select(
             QStringLiteral("SELECT * FROM api_keys WHERE user_id = ? ORDER BY created_at, rowid"),
             {call.user()}))
        keys.push_back(apiKeyFrom(row));
    call.json(200, keys);
}

void createApiKey(Call& call)
{
    const Json body = call.body();
    // A missing name and one of the wrong type both become "", which the blank check below then
    // refuses.
    const std::string name =
        body.contains("name") && body["name"].is_string() ? body["name"].get<std::string>() : "";
    if (name.find_first_not_of(" \t\r\n") == std::string::npos)
        throw fieldError("name", "This field may not be blank.");
    if (name.size() > 100)
        throw fieldError("name", "Ensure this field has no more than 100 characters.");
    const std::string id = newUuidV4().toStdString();
    call.context.sql().execute(
        QStringLiteral("INSERT INTO api_keys (id, user_id, name, key, created_at) VALUES (?, ?, ?, ?, ?)"),
        {textValue(id), call.user(), textValue(name), textValue("tvk_" + randomToken(24)),
         call.context.nowMs()});
    // The row is read back instead of assembled here, so the answer also covers last_used_at,
    // which the INSERT leaves to its default.
    call.json(201, apiKeyFrom(*call.context.sql().selectOne(
                       QStringLiteral("SELECT * FROM api_keys WHERE id = ?"), {textValue(id)})));
}

// Matching on the user as well means another user's key removes zero rows and gets the same "not
// found" as an id that does not exist.
void deleteApiKey(Call& call)
{
    const qint64 removed =
        call.context.sql().execute(QStringLiteral("DELETE FROM api_keys WHERE id = ? AND user_id = ?"),
                                   {textValue(call.arg(1)), call.user()});
    if (removed == 0)
        throw notFound();
    call.noContent();
}

} // namespace

void addAccountRoutes(Router& router)
{
    router.get(api("/auth/me/"), Access::SignedIn, me);
    router.patch(api("/auth/me/"), Access::SignedIn, updateMe);
    router.post(api("/auth/me/avatar/"), Access::SignedIn, uploadAvatar);
    router.del(api("/auth/me/avatar/"), Access::SignedIn, deleteAvatar);
    router.get(api("/auth/api-keys/"), Access::SignedIn, listApiKeys);
    router.post(api("/auth/api-keys/"), Access::SignedIn, createApiKey);
    router.del(api("/auth/api-keys/([^/]+)/"), Access::SignedIn, deleteApiKey);
}

} // namespace tavrik::testserver
