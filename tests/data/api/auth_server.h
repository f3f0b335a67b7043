/*
 * Answers the profile and refresh routes from one shared token pair, so a successful refresh
 * changes which bearer the next profile request needs. Handlers run on the server's side while the
 * test changes the pair, hence the mutex around the tokens and the atomic behaviour. The onRefresh
 * hook has no such guard and has to be set before a refresh can arrive.
 */
#pragma once

#include "local_http_server.h"

#include <atomic>
#include <mutex>

// The server side of the token pair: "/api/v1/auth/me/" answers only the current access token, and the
// refresh endpoint behaves as the test chooses.
class AuthServer {
public:
    // Rotate issues a whole new pair and KeepRefreshToken only a new access token. Refuse answers
    // 401, Fail 503, and Garble 200 with a body that is not JSON.
    enum class Refresh { Rotate, KeepRefreshToken, Refuse, Fail, Garble };

    explicit AuthServer(tavrik::test::LocalHttpServer& server)
        : m_server(server)
    {
        server.on("GET", "/api/v1/auth/me/", [this](const auto& request, auto& response) {
            if (request.header("Authorization") == "Bearer " + validAccess())
                tavrik::test::LocalHttpServer::reply(response, 200, {{"id", 7}, {"email", "a@example.com"}});
            else
                tavrik::test::LocalHttpServer::reply(response, 401, {{"detail", "Token expired"}});
        });
        server.on("POST", "/api/v1/auth/token/refresh/", [this](const auto& request, auto& response) {
            // Called without the mutex held, so the hook may call setTokens(), which locks it.
            if (onRefresh)
                onRefresh();
            answerRefresh(request, response);
        });
    }

    // Leaves the rotation counter alone: after one refresh and a call to this, the next pair is
    // still number 2.
    void setTokens(const std::string& access, const std::string& refresh)
    {
        std::lock_guard lock(m_mutex);
        m_access = access;
        m_refresh = refresh;
    }
    std::string validAccess() const
    {
        std::lock_guard lock(m_mutex);
        return m_access;
    }
    // Counts requests as received, including those refused or still held by onRefresh.
    int refreshCount() const { return m_server.countOf("/api/v1/auth/token/refresh/"); }

    std::atomic<Refresh> behaviour{Refresh::Rotate};
    // Runs on the server's thread before each refresh is answered.
    std::function<void()> onRefresh;

private:
    void answerRefresh(const tavrik::test::RecordedRequest& request, httplib::Response& response)
    {
        using tavrik::test::LocalHttpServer;
        // The first three answers return before the pair is touched, so the old refresh token
        // stays valid.
        switch (behaviour.load()) {
        case Refresh::Refuse:
            LocalHttpServer::reply(response, 401, {{"detail", "Token is invalid or expired"}});
            return;
        case Refresh::Fail:
            LocalHttpServer::reply(response, 503, {{"detail", "Try later"}});
            return;
        case Refresh::Garble:
            response.status = 200;
            response.set_content("<html>proxy error</html>", "text/html");
            return;
        case Refresh::Rotate:
        case Refresh::KeepRefreshToken:
            break;
        }
        std::lock_guard lock(m_mutex);
        if (request.json().value("refresh", "") != m_refresh) {
            LocalHttpServer::reply(response, 401, {{"detail", "Token is invalid or expired"}});
            return;
        }
        // The first rotation yields access-1 and refresh-1. With KeepRefreshToken the old refresh
        // token stays valid and is left out of the answer.
        ++m_rotations;
        m_access = "access-" + std::to_string(m_rotations);
        if (behaviour == Refresh::KeepRefreshToken) {
            LocalHttpServer::reply(response, 200, {{"access", m_access}});
            return;
        }
        m_refresh = "refresh-" + std::to_string(m_rotations);
        LocalHttpServer::reply(response, 200, {{"access", m_access}, {"refresh", m_refresh}});
    }

    tavrik::test::LocalHttpServer& m_server;
    mutable std::mutex m_mutex;
    std::string m_access;
    std::string m_refresh;
    int m_rotations = 0;
};
