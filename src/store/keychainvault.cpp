/*
 * Reads, writes and deletes one keychain entry per key through QtKeychain jobs. Each coroutine
 * sets up a job, starts it, suspends until it has finished and turns its error code into a result
 * or a VaultError.
 */
#include "keychainvault.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

namespace {

// Frees the job on both ways out, return and throw. It uses deleteLater() because the coroutine
// may resume while the job is still emitting finished.
struct JobGuard
{
    explicit JobGuard(QKeychain::Job *job)
        : job(job)
    {
    }
    ~JobGuard() { job->deleteLater(); }
    QKeychain::Job *job;
};

} // namespace

KeychainVault::KeychainVault(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainVault::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(false);
    const JobGuard guard(job);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    // A missing entry is an answer, not a failure, and differs from an entry holding empty text.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw VaultError(job->errorString());
    co_return job->textData();
}

QCoro::Task<void> KeychainVault::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(false);
    const JobGuard guard(job);
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        throw VaultError(job->errorString());
}

QCoro::Task<void> KeychainVault::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(false);
    const JobGuard guard(job);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    // Removing an absent key counts as done, so a repeated remove() succeeds.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw VaultError(job->errorString());
}
