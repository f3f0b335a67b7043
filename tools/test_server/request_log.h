#pragma once

#include <httplib.h>

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrik::testserver {

// One request as it arrived, for tests that check what the client sent.
struct RecordedRequest {
    std::string method;
    std::string path;  // the full path, "/api/v1/sync/"
    std::string route; // the path without the API base, "/sync/"
    httplib::Params query;
    httplib::Headers headers;
    std::string body;

    std::optional<std::string> header(const std::string& name) const;
    std::optional<std::string> queryValue(const std::string& key) const;
};

// A path as tests name it: "/api/v1/sync/" and "/sync/" are the same route.
std::string routeOf(const std::string& path);

class RequestLog {
public:
    void record(const httplib::Request& request);
    int count(const std::string& path) const;
    int total() const;
    std::optional<RecordedRequest> last(const std::string& path) const;
    std::vector<RecordedRequest> all() const;
    void clear();

private:
    static constexpr size_t historyLimit = 1000;

    mutable std::mutex m_mutex;
    std::map<std::string, int> m_counts;
    std::deque<RecordedRequest> m_history;
    int m_total = 0;
};

} // namespace tavrik::testserver
