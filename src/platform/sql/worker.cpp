#include "platform/sql/worker.h"

#include <chrono>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tavrik::sql {

namespace {

// A read of a large result frees the rows it was read through, and the allocator keeps that room for
// the process. Once the worker has been idle after its jobs, at most this often (looking costs time with
// every free piece), the freed room is looked at; past this much, it is given back to the system.
constexpr auto lookInterval = std::chrono::seconds(1);
constexpr size_t freedHeapToReturn = size_t(32) << 20;

void returnFreedHeap()
{
#ifdef __GLIBC__
    if (mallinfo2().fordblks > freedHeapToReturn)
        malloc_trim(0);
#endif
}

} // namespace

Worker::Worker(Opener opener)
    : m_opener(std::move(opener))
    , m_thread([this] { loop(); })
{
}

Worker::~Worker()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void Worker::post(Job job)
{
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
    m_wake.notify_one();
}

Connection& Worker::connection()
{
    if (m_closed)
        throw Error(QStringLiteral("the store is closed"));
    if (!m_connection)
        m_connection = m_opener();
    return *m_connection;
}

QFuture<void> Worker::close()
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    post([this, promise] {
        m_connection.reset();
        m_closed = true;
        promise->finish();
    });
    return future;
}

void Worker::loop()
{
    using Clock = std::chrono::steady_clock;
    bool lookPending = false;
    Clock::time_point nextLook;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            const auto ready = [this] { return m_closing || !m_jobs.empty(); };
            if (!lookPending) {
                m_wake.wait(lock, ready);
            } else if (!m_wake.wait_until(lock, nextLook, ready)) {
                lock.unlock();
                returnFreedHeap();
                lookPending = false;
                nextLook = Clock::now() + lookInterval;
                continue;
            }
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
        lookPending = true;
    }
    m_connection.reset();
}

} // namespace tavrik::sql
