/*
 * Turns keyring requests into futures: a read, write or removal queues a QKeychain job on the
 * keychain thread, and the end of that job settles a promise shared with the caller's future. A
 * process-wide table holds reads begun before their store exists; a read looks there first and
 * starts a job only when its slot is empty. Writes and removals clear the slot before their own
 * job starts. Futures settle on the keychain thread, so a continuation that touches interface
 * objects needs a context object.
 */
#include "platform/keychain/keychain_secure_store.h"

#include "platform/keychain/keychain_thread.h"

#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QPromise>

#include <qt6keychain/keychain.h>

#include <memory>

namespace tavrik::keychain {
namespace {

SecureStoreError storeError(const QKeychain::Job& job)
{
    return SecureStoreError("secure storage: " + job.errorString().toStdString());
}

// libsecret keeps one connection to the secret service for the whole process, with the session it opened
// there. A service that restarted knows no such session, and every call fails until that connection is
// dropped; the next call then opens a fresh one.
void forgetSecretServiceConnection()
{
    using Disconnect = void (*)();
    // Looked up once per process. Where the library or the symbol is absent the pointer stays
    // null, and the retry runs without dropping a connection.
    static const auto disconnect = reinterpret_cast<Disconnect>(
        QLibrary::resolve(QStringLiteral("secret-1"), 0, "secret_service_disconnect"));
    if (disconnect)
        disconnect();
}

// A job that fails for any reason but a missing entry or a refusal is tried once more over a fresh
// connection, so a restarted keyring is written to again without a new sign-in.
template <class Job, class OnDone>
void startJob(const QString& service, const QString& key, std::function<void(Job&)> prepare, OnDone onDone,
              bool mayRetry = true)
{
    // The closures end up in a std::function, which has to be copyable. That is why callers
    // capture their QPromise, a move-only type, through a shared_ptr.
    onKeychainThread(
        [service, key, prepare = std::move(prepare), onDone = std::move(onDone), mayRetry]() mutable {
            auto* job = new Job(service);
            job->setAutoDelete(true);
            job->setInsecureFallback(false);
            job->setKey(key);
            if (prepare)
                prepare(*job);
            QObject::connect(job, &QKeychain::Job::finished, job,
                             [service, key, prepare, onDone, mayRetry](QKeychain::Job* done) {
                                 // The first such failure does not reach onDone, so the promise
                                 // stays open for the second job. That one runs with mayRetry
                                 // false: if it ends in OtherError too, the error is handed on,
                                 // and one request makes two jobs at most.
                                 if (mayRetry && done->error() == QKeychain::OtherError) {
                                     forgetSecretServiceConnection();
                                     startJob<Job>(service, key, prepare, onDone, false);
                                     return;
                                 }
                                 onDone(static_cast<Job&>(*done));
                             });
            job->start();
        });
}

QFuture<std::optional<QString>> startRead(const QString& service, const QString& key)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    startJob<QKeychain::ReadPasswordJob>(service, key, {}, [promise](QKeychain::ReadPasswordJob& job) {
        // A missing entry is an answer, an empty optional; a refusal or a broken service becomes a
        // SecureStoreError that the future rethrows.
        if (job.error() == QKeychain::NoError)
            promise->addResult(std::optional<QString>(job.textData()));
        else if (job.error() == QKeychain::EntryNotFound)
            promise->addResult(std::optional<QString>());
        else
            promise->setException(std::make_exception_ptr(storeError(job)));
        promise->finish();
    });
    return promise->future();
}

// Reads started ahead of their store, by service and key; each is taken once.
class ReadsAhead {
public:
    static ReadsAhead& instance()
    {
        static ReadsAhead reads;
        return reads;
    }
    void put(const QString& service, const QString& key, QFuture<std::optional<QString>> read)
    {
        const QMutexLocker lock(&m_mutex);
        m_reads.insert(slotOf(service, key), std::move(read));
    }
    std::optional<QFuture<std::optional<QString>>> take(const QString& service, const QString& key)
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = m_reads.constFind(slotOf(service, key));
        if (found == m_reads.constEnd())
            return std::nullopt;
        // Taken out under the same lock as the lookup, so two readers cannot share one early
        // answer. A failed early read is used up in the same way: the first reader gets its error,
        // the next one asks the keyring again.
        QFuture<std::optional<QString>> read = *found;
        m_reads.erase(found);
        return read;
    }
    void drop(const QString& service, const QString& key)
    {
        const QMutexLocker lock(&m_mutex);
        m_reads.remove(slotOf(service, key));
    }

private:
    // The line break keeps apart pairs that plain joining would merge: "ab" with "c" and "a" with
    // "bc" both join to "abc". This holds as long as service names contain no line break.
    static QString slotOf(const QString& service, const QString& key) { return service + u'\n' + key; }

    QMutex m_mutex;
    QHash<QString, QFuture<std::optional<QString>>> m_reads;
};

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{
}

void KeychainSecureStore::readAhead(const QStringList& keys, const QString& service)
{
    for (const QString& key : keys)
        ReadsAhead::instance().put(service, key, startRead(service, key));
}

QFuture<std::optional<QString>> KeychainSecureStore::read(const QString& key)
{
    if (auto early = ReadsAhead::instance().take(m_service, key))
        return *early;
    return startRead(m_service, key);
}

QFuture<void> KeychainSecureStore::write(const QString& key, const QString& value)
{
    // Dropped before the job starts: an early read may hold the value from before this write, and
    // the next read would return it as current.
    ReadsAhead::instance().drop(m_service, key);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    startJob<QKeychain::WritePasswordJob>(
        m_service, key, [value](QKeychain::WritePasswordJob& job) { job.setTextData(value); },
        [promise](QKeychain::WritePasswordJob& job) {
            if (job.error() != QKeychain::NoError)
                promise->setException(std::make_exception_ptr(storeError(job)));
            promise->finish();
        });
    return promise->future();
}

QFuture<void> KeychainSecureStore::remove(const QString& key)
{
    ReadsAhead::instance().drop(m_service, key);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    startJob<QKeychain::DeletePasswordJob>(m_service, key, {}, [promise](QKeychain::DeletePasswordJob& job) {
        if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
            promise->setException(std::make_exception_ptr(storeError(job)));
        promise->finish();
    });
    return promise->future();
}

} // namespace tavrik::keychain
