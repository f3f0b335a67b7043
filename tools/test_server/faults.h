#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace tavrik::testserver {

// Which requests a fault applies to.
struct FaultScope {
    // A path prefix, with or without the API base ("/sync/" or "/api/v1/sync/"); empty: every path.
    std::string pathPrefix;
    // "GET", "POST", …; empty: every method.
    std::string method;
    // How many matching requests it affects; -1: every one until the faults are cleared.
    int times = -1;
};

// The fault switches that tests set while requests are served on other threads.
class Faults {
public:
    enum class Action { Pass, Respond, Drop, DropAnswer };
    struct Outcome {
        Action action = Action::Pass;
        int status = 0;
        std::string body;
        std::string contentType;
    };

    void respond(int status, std::string body, std::string contentType, FaultScope scope);
    void delay(std::chrono::milliseconds delay, FaultScope scope);
    void drop(FaultScope scope);
    void dropAnswer(FaultScope scope);
    void clear();

    // Waits out the delays that match, then tells what to do instead of answering normally.
    Outcome apply(const std::string& method, const std::string& path);

    // Ends running delays at once and lets no new one wait; `resume` undoes it.
    void interrupt();
    void resume();

private:
    enum class Kind { Respond, Delay, Drop, DropAnswer };
    struct Fault {
        Kind kind;
        FaultScope scope;
        Outcome outcome;
        std::chrono::milliseconds delay{0};
    };

    static bool matches(const FaultScope& scope, const std::string& method, const std::string& path);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Fault> m_faults;
    bool m_interrupted = false;
};

} // namespace tavrik::testserver
