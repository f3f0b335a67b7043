#include "platform/keychain/keychain_thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>

namespace tavrik::keychain {
namespace {

constexpr std::chrono::seconds stopWait{2};

class KeychainThread {
public:
    static KeychainThread& instance()
    {
        // Never destroyed: a running thread may not be, and statics are destroyed after the application.
        static auto* const thread = new KeychainThread;
        return *thread;
    }

    void post(std::function<void()> work)
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_thread)
            start();
        QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
    }

private:
    void start()
    {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("keychain"));
        m_context = new QObject;
        m_context->moveToThread(m_thread);
        QObject::connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread->start();
        // The application runs its post routines once; a later one starts the thread again.
        qAddPostRoutine([] { instance().stop(); });
    }

    void stop()
    {
        QThread* thread = nullptr;
        {
            const QMutexLocker lock(&m_mutex);
            if (!m_thread)
                return;
            thread = std::exchange(m_thread, nullptr);
            // Behind the work already asked for, so that a token written just before the end is handed on.
            QMetaObject::invokeMethod(
                std::exchange(m_context, nullptr), [thread] { thread->quit(); }, Qt::QueuedConnection);
        }
        // Not waited for under the lock: work on the thread may still ask for more. A keyring that does not
        // answer may not hold up the end; the thread then ends with the process.
        if (thread->wait(QDeadlineTimer(stopWait)))
            delete thread;
    }

    QMutex m_mutex;
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;
};

} // namespace

void onKeychainThread(std::function<void()> work)
{
    KeychainThread::instance().post(std::move(work));
}

} // namespace tavrik::keychain
