#include "platform/sql/worker.h"

namespace tavrik::sql {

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
    }
    m_connection.reset();
}

} // namespace tavrik::sql
