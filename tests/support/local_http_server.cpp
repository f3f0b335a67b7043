/*
 * Runs an HTTP server on a thread of its own and keeps a copy of what clients send. A request
 * enters a lambda made by on(), becomes a RecordedRequest, is stored by record() and then goes to
 * the test's handler. One mutex and one condition variable serve both the recorded requests and
 * the released flag, so handlers can wait for other requests or for the test.
 */
#include "local_http_server.h"

namespace tavrik::test {
namespace {

// Leaves the body and parts empty, because the callers fill them in different ways.
RecordedRequest basics(const httplib::Request& request)
{
    return RecordedRequest{.method = request.method,
                           .path = request.path,
                           .target = request.target,
                           .headers = request.headers,
                           .params = request.params,
                           .body = {},
                           .parts = {}};
}

} // namespace

std::string RecordedRequest::header(const std::string& name) const
{
    // An absent header and an empty one both give an empty string; hasHeader() tells them apart.
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

Json RecordedRequest::json() const
{
    // With exceptions turned off, a body that is not JSON gives a discarded value instead of a
    // throw.
    return Json::parse(body, nullptr, false);
}

LocalHttpServer::LocalHttpServer()
{
    // A connection kept open by a client would hold up stop() for the keep-alive time-out.
    m_server.set_keep_alive_max_count(1);
}

LocalHttpServer::~LocalHttpServer()
{
    // The order matters: handlers still waiting are woken first, or the join would last until
    // their limits pass. The thread is joinable only if start() was called.
    release();
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

void LocalHttpServer::on(const std::string& method, const std::string& pattern, Handler handler)
{
    if (method == "GET") {
        m_server.Get(pattern, httplib::Server::Handler([this, handler](const httplib::Request& request,
                                                                       httplib::Response& response) {
                         RecordedRequest recorded = basics(request);
                         recorded.body = request.body;
                         record(recorded);
                         handler(recorded, response);
                     }));
        return;
    }
    const httplib::Server::HandlerWithContentReader withBody =
        [this, handler](const httplib::Request& request, httplib::Response& response,
                        const httplib::ContentReader& reader) {
            RecordedRequest recorded = basics(request);
            if (request.is_multipart_form_data()) {
                // The first callback opens a part and the second may run several times for its
                // data, so the last element is the one being filled. Returning true keeps the
                // reading going.
                reader(
                    [&](const httplib::MultipartFormData& part) {
                        recorded.parts.push_back({part.name, part.filename, {}});
                        return true;
                    },
                    [&](const char* data, size_t length) {
                        recorded.parts.back().content.append(data, length);
                        return true;
                    });
            } else {
                reader([&](const char* data, size_t length) {
                    recorded.body.append(data, length);
                    return true;
                });
            }
            // Stored once the body is complete and before the handler runs, so a handler finds its
            // own request among the recorded ones.
            record(recorded);
            handler(recorded, response);
        };
    // Any name not matched here becomes a DELETE route.
    if (method == "POST")
        m_server.Post(pattern, withBody);
    else if (method == "PUT")
        m_server.Put(pattern, withBody);
    else if (method == "PATCH")
        m_server.Patch(pattern, withBody);
    else
        m_server.Delete(pattern, withBody);
}

void LocalHttpServer::start()
{
    // Bound on the caller's thread, so the port is known to origin() before the server thread
    // starts.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() before the accept loop runs would be ignored and leave the thread running for good.
    while (!m_server.is_running())
        std::this_thread::yield();
}

QString LocalHttpServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

std::vector<RecordedRequest> LocalHttpServer::requests() const
{
    // Returns a copy, which the test can read while further requests come in.
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<RecordedRequest> LocalHttpServer::requestsTo(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    std::vector<RecordedRequest> found;
    for (const auto& request : m_requests) {
        if (request.path == path)
            found.push_back(request);
    }
    return found;
}

int LocalHttpServer::countOf(const std::string& path) const
{
    // Takes the mutex through requestsTo(), so it must not be called with the mutex held.
    return int(requestsTo(path).size());
}

bool LocalHttpServer::waitForRelease(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    // The lock is given up while waiting, so requests can still be recorded. A release() made
    // earlier counts at once.
    return m_changed.wait_for(lock, limit, [this] { return m_released; });
}

void LocalHttpServer::release()
{
    {
        std::lock_guard lock(m_mutex);
        // Never set back: from here on both kinds of wait return immediately. Changing it under
        // the lock keeps a waiter from missing it between its check and its sleep.
        m_released = true;
    }
    m_changed.notify_all();
}

bool LocalHttpServer::waitForCount(const std::string& path, int count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] {
        // A release ends the wait with true even if the count was not reached. The caller's own
        // request counts: a handler that waits for 2 on its own path needs one other.
        return m_released || std::count_if(m_requests.begin(), m_requests.end(), [&](const auto& request) {
                                 return request.path == path;
                             }) >= count;
    });
}

void LocalHttpServer::reply(httplib::Response& response, int status, const Json& body)
{
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

void LocalHttpServer::record(const RecordedRequest& request)
{
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }
    m_changed.notify_all();
}

} // namespace tavrik::test
