#include "platform/keychain/keychain_secure_store.h"

#include <QPromise>

#include <qt6keychain/keychain.h>

#include <memory>

namespace tavrik::keychain {
namespace {

SecureStoreError storeError(const QKeychain::Job& job)
{
    return SecureStoreError("secure storage: " + job.errorString().toStdString());
}

template <class Job, class OnDone>
void startJob(const QString& service, const QString& key, std::function<void(Job&)> prepare, OnDone onDone)
{
    auto* job = new Job(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    if (prepare)
        prepare(*job);
    QObject::connect(job, &QKeychain::Job::finished, job, [onDone = std::move(onDone)](QKeychain::Job* done) {
        onDone(static_cast<Job&>(*done));
    });
    job->start();
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{
}

QFuture<std::optional<QString>> KeychainSecureStore::read(const QString& key)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    startJob<QKeychain::ReadPasswordJob>(m_service, key, {}, [promise](QKeychain::ReadPasswordJob& job) {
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

QFuture<void> KeychainSecureStore::write(const QString& key, const QString& value)
{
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
