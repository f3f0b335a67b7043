/*
 * Lets a test act as a second, signed-in client: it creates a user on the test server, sends JSON
 * with that user's token and builds the entries for changes.
 */
#pragma once

#include "data/api/api_client.h"
#include "test_server/test_server.h"

#include <httplib.h>

namespace tavrik::ui {

// The owner's client, working through the server's interface.
class Owner {
public:
    Owner(testserver::TestServer& server, const std::string& email, const std::string& name)
        : m_client(server.origin())
        , m_token(server.issueTokens(server.createUser(email, name)).access)
    {
    }
    Json call(const std::string& method, const std::string& path, const Json& body = Json::object())
    {
        const httplib::Headers headers{{"Authorization", "Bearer " + m_token}};
        const std::string url = std::string(api::ApiClient::basePath) + path;
        // Only "PATCH" is told apart; whatever else is passed goes out as a POST.
        const auto answer = method == "PATCH" ? m_client.Patch(url, headers, body.dump(), "application/json")
                                              : m_client.Post(url, headers, body.dump(), "application/json");
        // No answer and a status of 300 or more both throw, so a failed call stops the test.
        if (!answer || answer->status >= 300)
            throw std::runtime_error(method + " " + path + " failed");
        return answer->body.empty() ? Json() : Json::parse(answer->body);
    }

private:
    httplib::Client m_client;
    std::string m_token;
};

// The time of change is fixed, so repeated runs send the same entry.
inline Json upsert(const char* entity, const QString& id, Json data)
{
    return {{"entity", entity},
            {"id", id.toStdString()},
            {"op", "upsert"},
            {"data", std::move(data)},
            {"updated_at", "2026-03-02T09:00:00.000Z"}};
}

} // namespace tavrik::ui
