/*
 * Puts the same steps around the handlers that `Router` registers: record the request, apply
 * faults, take the context lock, authenticate, run the handler and turn exceptions into JSON
 * answers. A handler refuses by throwing an `HttpError`, often built by the helpers here, and
 * otherwise fills the response through `Call`.
 */
#include "test_server/http_call.h"

#include "test_server/connection_dropper.h"
#include "test_server/faults.h"
#include "test_server/request_log.h"
#include "test_server/tokens.h"

#include <QDebug>

namespace tavrik::testserver {

HttpError badRequest(const std::string& detail)
{
    return HttpError(400, {{"detail", detail}});
}

HttpError fieldError(const std::string& field, const std::string& message)
{
    return HttpError(400, {{field, Json::array({message})}});
}

HttpError notFound()
{
    return HttpError(404, {{"detail", "Not found."}});
}

HttpError forbidden()
{
    return HttpError(403, {{"detail", "You do not have permission to perform this action."}});
}

// Tells an absent parameter from one sent with an empty value. httplib puts the fields of
// URL-encoded forms among the parameters too, so this also reads posted forms.
std::optional<std::string> Call::query(const std::string& key) const
{
    if (!request.has_param(key))
        return std::nullopt;
    return request.get_param_value(key);
}

Json Call::body() const
{
    // With exceptions turned off, bad input, an empty body included, comes back as a discarded
    // value and is answered with 400 instead of ending as a 500.
    Json value = Json::parse(request.body, nullptr, false);
    if (value.is_discarded())
        throw badRequest("JSON parse error.");
    if (!value.is_object())
        throw badRequest("Expected a JSON object.");
    return value;
}

void Call::json(int status, const Json& value)
{
    response.status = status;
    // The library compresses plain "application/json" with Brotli at its slowest setting, which costs more
    // than sending the bytes over loopback; with the charset named it sends them as they are.
    response.set_content(value.dump(), "application/json; charset=utf-8");
}

void Call::html(int status, const std::string& page)
{
    response.status = status;
    response.set_content(page, "text/html; charset=utf-8");
}

void Call::noContent()
{
    response.status = 204;
}

Router::Router(httplib::Server& server, ServerContext& context, Faults& faults, RequestLog& log)
    : m_server(server)
    , m_context(context)
    , m_faults(faults)
    , m_log(log)
{
}

void Router::get(const std::string& pattern, Access access, Handler handler)
{
    m_server.Get(pattern, wrap(access, std::move(handler)));
}

void Router::post(const std::string& pattern, Access access, Handler handler)
{
    m_server.Post(pattern, wrap(access, std::move(handler)));
}

void Router::patch(const std::string& pattern, Access access, Handler handler)
{
    m_server.Patch(pattern, wrap(access, std::move(handler)));
}

void Router::del(const std::string& pattern, Access access, Handler handler)
{
    m_server.Delete(pattern, wrap(access, std::move(handler)));
}

// Must be called after the other routes are registered: httplib takes the first pattern that
// matches, and ".*" would hide whatever came later. PUT goes to the server directly because the
// router has no method for it.
void Router::addFallback()
{
    const Handler missing = [](Call&) { throw notFound(); };
    get(".*", Access::Public, missing);
    post(".*", Access::Public, missing);
    patch(".*", Access::Public, missing);
    del(".*", Access::Public, missing);
    m_server.Put(".*", wrap(Access::Public, missing));
}

// The context, faults and log are captured by reference to the objects themselves, so they must
// outlive the server's use of the handlers.
httplib::Server::Handler Router::wrap(Access access, Handler handler)
{
    // The router is gone once the routes are set up; the handlers keep what they use.
    return [&context = m_context, &faults = m_faults, &log = m_log, access,
            handler](const httplib::Request& request, httplib::Response& response) {
        // Recording comes first, so requests that a fault drops or answers are in the log as well.
        log.record(request);
        // Runs before the context lock is taken, so a delay holds up this request without blocking
        // the others.
        const Faults::Outcome fault = faults.apply(request.method, request.path);
        if (fault.action == Faults::Action::Drop) {
            dropConnection(request.local_port, request.remote_addr, request.remote_port);
            return;
        }
        if (fault.action == Faults::Action::Respond) {
            response.status = fault.status;
            response.set_content(fault.body, fault.contentType.c_str());
            return;
        }
        // Held until the handler is done, so the several statements of one handler are not
        // interleaved with those of another request.
        std::lock_guard lock(context.mutex);
        Call call{request, response, context, std::nullopt};
        try {
            if (access == Access::SignedIn) {
                const std::string header = request.get_header_value("Authorization");
                if (!header.starts_with("Bearer "))
                    throw HttpError(401, {{"detail", "Authentication credentials were not provided."}});
                call.userId = userForAccessToken(context, header.substr(7));
                if (!call.userId)
                    throw HttpError(401, {{"detail", "Given token not valid for any token type"},
                                          {"code", "token_not_valid"}});
            }
            handler(call);
        } catch (const HttpError& error) {
            // `HttpError` is itself a `std::exception`, so it has to be caught first, or a 404
            // would turn into a 500.
            call.json(error.status(), error.body());
        } catch (const std::exception& error) {
            qDebug() << "test server: failed" << request.method.c_str() << request.path.c_str()
                     << error.what();
            call.json(500, {{"detail", "Internal server error."}});
        }
        // By now the handler has run and its changes stay, though the client loses the answer.
        // `Drop` above differs in that it returns before the handler.
        if (fault.action == Faults::Action::DropAnswer)
            dropConnection(request.local_port, request.remote_addr, request.remote_port);
    };
}

} // namespace tavrik::testserver
