#pragma once

#include "platform/json.h"

#include <QString>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrik::test {

struct RecordedPart {
    std::string name;
    std::string fileName;
    std::string content;
};

// One request as the server received it, multipart parts in the order they arrived.
struct RecordedRequest {
    std::string method;
    std::string path;   // decoded
    std::string target; // as sent, still encoded
    httplib::Headers headers;
    httplib::Params params;
    std::string body;
    std::vector<RecordedPart> parts;

    bool hasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }
    std::string header(const std::string& name) const;
    Json json() const;
};

// A small HTTP server on 127.0.0.1 and a port of the system's choosing, for tests of the HTTP layer. Routes
// are registered before start(); every request that reaches a route is recorded before its handler runs.
class LocalHttpServer {
public:
    using Handler = std::function<void(const RecordedRequest&, httplib::Response&)>;

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Method is "GET", "POST", "PUT", "PATCH" or "DELETE"; the pattern is httplib's regular expression.
    void on(const std::string& method, const std::string& pattern, Handler handler);
    void start();

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString origin() const;

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    int countOf(const std::string& path) const;

    // For handlers: waits until the test calls release(), the server stops or the limit passes; true when
    // released.
    bool waitForRelease(std::chrono::milliseconds limit = std::chrono::seconds(10));
    void release();
    // For handlers: waits until the given path has been requested at least count times.
    bool waitForCount(const std::string& path, int count,
                      std::chrono::milliseconds limit = std::chrono::seconds(10));

    static void reply(httplib::Response& response, int status, const Json& body);

private:
    void record(const RecordedRequest& request);

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    std::vector<RecordedRequest> m_requests;
};

} // namespace tavrik::test
