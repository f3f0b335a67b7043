/*
 * Holds the faults that tests add and request threads consult through `apply`, with one mutex
 * guarding the list and the interrupt flag. Entries keep the order they were added in, and `apply`
 * adds up the matching delays, takes the first other match as the outcome and uses up limited
 * counts.
 */
#include "test_server/faults.h"

#include "test_server/request_log.h"

namespace tavrik::testserver {

void Faults::respond(int status, std::string body, std::string contentType, FaultScope scope)
{
    std::lock_guard lock(m_mutex);
    m_faults.push_back({Kind::Respond, std::move(scope),
                        Outcome{Action::Respond, status, std::move(body), std::move(contentType)}});
}

void Faults::delay(std::chrono::milliseconds delay, FaultScope scope)
{
    std::lock_guard lock(m_mutex);
    m_faults.push_back({Kind::Delay, std::move(scope), Outcome{}, delay});
}

void Faults::drop(FaultScope scope)
{
    std::lock_guard lock(m_mutex);
    m_faults.push_back({Kind::Drop, std::move(scope), Outcome{Action::Drop}});
}

void Faults::dropAnswer(FaultScope scope)
{
    std::lock_guard lock(m_mutex);
    m_faults.push_back({Kind::DropAnswer, std::move(scope), Outcome{Action::DropAnswer}});
}

void Faults::clear()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

bool Faults::matches(const FaultScope& scope, const std::string& method, const std::string& path)
{
    if (!scope.method.empty() && scope.method != method)
        return false;
    return scope.pathPrefix.empty() || routeOf(path).starts_with(routeOf(scope.pathPrefix));
}

Faults::Outcome Faults::apply(const std::string& method, const std::string& path)
{
    std::unique_lock lock(m_mutex);
    std::chrono::milliseconds wait{0};
    Outcome outcome;
    bool decided = false;
    for (auto it = m_faults.begin(); it != m_faults.end();) {
        const bool terminal = it->kind != Kind::Delay;
        // Once an outcome is chosen, later terminal faults are passed over without spending their
        // count, so two one-time responses serve two requests in turn. Delays further on still add
        // up.
        if ((terminal && decided) || !matches(it->scope, method, path)) {
            ++it;
            continue;
        }
        if (terminal) {
            outcome = it->outcome;
            decided = true;
        } else {
            wait += it->delay;
        }
        // A count of 1 reaches 0 and the entry goes, while -1 fails the first test and stays.
        // `erase` already yields the next entry.
        if (it->scope.times > 0 && --it->scope.times == 0)
            it = m_faults.erase(it);
        else
            ++it;
    }
    // Waiting releases the mutex, so other threads can go on, and `outcome` is a copy that a
    // `clear` meanwhile cannot touch.
    if (wait.count() > 0)
        m_wake.wait_for(lock, wait, [this] { return m_interrupted; });
    return outcome;
}

void Faults::interrupt()
{
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
    }
    m_wake.notify_all();
}

void Faults::resume()
{
    std::lock_guard lock(m_mutex);
    m_interrupted = false;
}

} // namespace tavrik::testserver
