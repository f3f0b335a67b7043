#include "platform/sql/worker.h"

#include <atomic>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tavrik::sql {

namespace {

// A read of a large result frees the rows it was read through, and the allocator keeps that room for
// the process. When the freed room has grown by this much since the last look, it is given back to the
// system once the worker has nothing left to do.
constexpr size_t freedHeapToReturn = size_t(32) << 20;

void returnFreedHeap()
{
#ifdef __GLIBC__
    // Shared by every store's worker: the heap is the process's.
    static std::atomic<size_t> freedBefore = 0;
    const size_t freed = mallinfo2().fordblks;
    if (freed > freedBefore.exchange(freed) + freedHeapToReturn)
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
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closing || !m_jobs.empty(); });
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
        job = nullptr;
        bool idle = false;
        {
            std::lock_guard lock(m_mutex);
            idle = m_jobs.empty();
        }
        if (idle)
            returnFreedHeap();
    }
    m_connection.reset();
}

} // namespace tavrik::sql
