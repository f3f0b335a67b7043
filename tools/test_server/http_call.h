#pragma once

#include "platform/json.h"
#include "test_server/server_context.h"

#include <httplib.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace tavrik::testserver {

class Faults;
class RequestLog;

// A refusal with the status and JSON body the client gets, thrown from inside a handler.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, Json body)
        : std::runtime_error("HTTP " + std::to_string(status))
        , m_status(status)
        , m_body(std::move(body))
    {
    }
    int status() const { return m_status; }
    const Json& body() const { return m_body; }

private:
    int m_status;
    Json m_body;
};

HttpError badRequest(const std::string& detail);
// The body form of a field's validation error: {"field": ["message"]}.
HttpError fieldError(const std::string& field, const std::string& message);
HttpError notFound();
HttpError forbidden();

// One request being answered, with the signed-in user when the route needs one.
struct Call {
    const httplib::Request& request;
    httplib::Response& response;
    ServerContext& context;
    std::optional<qint64> userId;

    qint64 user() const { return *userId; }
    std::string arg(size_t index) const { return request.matches[index].str(); }
    std::optional<std::string> query(const std::string& key) const;
    // The body as a JSON object; a body that is not one is refused.
    Json body() const;

    void json(int status, const Json& value);
    void html(int status, const std::string& page);
    void noContent();
};

enum class Access { Public, SignedIn };
using Handler = std::function<void(Call&)>;

// Registers routes so that every request is recorded, passes the fault switches, is authenticated
// when the route needs a user, and runs under the context's lock.
class Router {
public:
    Router(httplib::Server& server, ServerContext& context, Faults& faults, RequestLog& log);

    void get(const std::string& pattern, Access access, Handler handler);
    void post(const std::string& pattern, Access access, Handler handler);
    void patch(const std::string& pattern, Access access, Handler handler);
    void del(const std::string& pattern, Access access, Handler handler);
    // Answers every other request with 404 after it has been recorded and faulted like the rest.
    void addFallback();

private:
    httplib::Server::Handler wrap(Access access, Handler handler);

    httplib::Server& m_server;
    ServerContext& m_context;
    Faults& m_faults;
    RequestLog& m_log;
};

// Routes of the REST interface hang under this base path.
inline std::string api(const std::string& path)
{
    return "/api/v1" + path;
}

} // namespace tavrik::testserver
