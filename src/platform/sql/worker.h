#pragma once

#include "platform/sql/connection.h"

#include <QFuture>
#include <QPromise>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tavrik::sql {

// The one background thread of a store. Jobs run one at a time, in the order they were posted; the
// connection is opened by the first job, so a store that is never read never touches its file.
class Worker {
public:
    using Opener = std::function<std::unique_ptr<Connection>()>;

    explicit Worker(Opener opener);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    template <class F>
    auto run(F&& job) -> QFuture<std::invoke_result_t<F, Connection&>>
    {
        using R = std::invoke_result_t<F, Connection&>;
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        post([this, promise, job = std::forward<F>(job)]() mutable {
            try {
                Connection& db = connection();
                ChangeHold hold(db);
                if constexpr (std::is_void_v<R>)
                    job(db);
                else
                    promise->addResult(job(db));
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Finishes the jobs already posted, then closes the connection. Later jobs fail.
    QFuture<void> close();

private:
    using Job = std::function<void()>;
    struct ChangeHold {
        explicit ChangeHold(Connection& db)
            : m_db(db)
        {
            m_db.holdChanges();
        }
        ~ChangeHold() { m_db.releaseChanges(); }
        Connection& m_db;
    };

    // Opens the file on first use; a failed open is tried again by the next job.
    Connection& connection();
    void post(Job job);
    void loop();

    Opener m_opener;
    std::unique_ptr<Connection> m_connection;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_closing = false;
    bool m_closed = false; // worker thread only
    std::thread m_thread;
};

} // namespace tavrik::sql
