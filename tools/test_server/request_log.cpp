/*
 * Keeps the requests that the server received so that they can be counted and looked up. record
 * files each under its route, and count and last pass their argument through the same routeOf, so
 * both spellings of a path match. The log's methods hold the mutex while they touch its state, and
 * they return copies.
 */
#include "test_server/request_log.h"

namespace tavrik::testserver {

namespace {

constexpr std::string_view apiBase = "/api/v1";

} // namespace

std::string routeOf(const std::string& path)
{
    // The slash must follow the base: "/api/v1/sync/" gives "/sync/", but "/api/v10/x" stays
    // whole.
    if (path.starts_with(apiBase) && path.size() > apiBase.size() && path[apiBase.size()] == '/')
        return path.substr(apiBase.size());
    return path;
}

std::optional<std::string> RecordedRequest::header(const std::string& name) const
{
    const auto it = headers.find(name);
    if (it == headers.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> RecordedRequest::queryValue(const std::string& key) const
{
    const auto it = query.find(key);
    if (it == query.end())
        return std::nullopt;
    return it->second;
}

void RequestLog::record(const httplib::Request& request)
{
    RecordedRequest entry{request.method, request.path,    routeOf(request.path),
                          request.params, request.headers, request.body};
    std::lock_guard lock(m_mutex);
    // Reads the route before the entry is moved into the history.
    ++m_counts[entry.route];
    ++m_total;
    m_history.push_back(std::move(entry));
    // Dropping the oldest entry leaves the counts alone, so count can exceed what all returns.
    if (m_history.size() > historyLimit)
        m_history.pop_front();
}

int RequestLog::count(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_counts.find(routeOf(path));
    return it == m_counts.end() ? 0 : it->second;
}

int RequestLog::total() const
{
    std::lock_guard lock(m_mutex);
    return m_total;
}

std::optional<RecordedRequest> RequestLog::last(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    const std::string route = routeOf(path);
    // Searches from the newest; an empty path matches any request.
    for (auto it = m_history.rbegin(); it != m_history.rend(); ++it) {
        if (route.empty() || it->route == route)
            return *it;
    }
    return std::nullopt;
}

std::vector<RecordedRequest> RequestLog::all() const
{
    std::lock_guard lock(m_mutex);
    return {m_history.begin(), m_history.end()};
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_counts.clear();
    m_history.clear();
    m_total = 0;
}

} // namespace tavrik::testserver
