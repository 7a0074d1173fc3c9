// The sealed cache: coalesced writes, sealed and written off the interface thread.
#include "cachecipher.h"
#include "cachefile.h"
#include "errors.h"
#include "mailstore.h"
#include "neverresume.h"

#include <QFile>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroSignal>

namespace {

const QString kCacheUnreadable = QStringLiteral("Saved mail on this device could not be opened.");

// Outcome of the worker part of a cache write.
enum class WriteResult { Written, SealFailed, FileFailed };

// Runs on a worker thread and reports failure by value; writeCache() turns it into an exception
// back on the store's side. An empty seal result stops here, before the existing file is touched.
WriteResult sealAndReplace(const QByteArray &key, const CacheSnapshot &snapshot, const QString &path)
{
    const QByteArray sealed = sealCache(key, snapshot);
    if (sealed.isEmpty())
        return WriteResult::SealFailed;
    return replaceFileDurably(path, sealed) ? WriteResult::Written : WriteResult::FileFailed;
}

// Does the opening and the conversion to lists on the worker, which leaves loadCache() only the
// moves.
std::optional<CacheLists> openSnapshot(const QByteArray &file, const QByteArray &key)
{
    const std::optional<QJsonObject> snapshot = openCache(file, key);
    if (!snapshot)
        return std::nullopt;
    return snapshotLists(*snapshot);
}

// The worker's result, resuming only while the owner exists: a store closed
// during a write must not have its chains touched when the worker finishes.
template<typename T>
QCoro::Task<T> whileAlive(QObject *owner, QFuture<T> future)
{
    // The watcher is the owner's child, so it is destroyed with the owner and its finished signal
    // then never comes.
    auto *watcher = new QFutureWatcher<T>(owner);
    auto finished = qCoro(watcher, &QFutureWatcherBase::finished);
    watcher->setFuture(future);
    co_await finished;
    watcher->deleteLater();
    co_return future.result();
}

} // namespace

// Gives the cache key of the asked profile, or of the current one when none is named. A missing,
// malformed or wrongly sized entry is replaced by a fresh random key.
QCoro::Task<QByteArray> MailStore::cacheKey(std::optional<bool> production)
{
    const QString entry = production.value_or(productionProfile) ? QStringLiteral("production_cache_key")
                                                                 : QStringLiteral("cache_key");
    QPointer<MailStore> self(this);
    const std::optional<QString> stored = co_await vault().read(entry);
    // With the store gone, nothing below may run, and returning would hand control to a caller
    // that goes on using the store.
    if (!self)
        co_await NeverResume();
    if (stored) {
        const auto decoded = QByteArray::fromBase64Encoding(stored->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && decoded.decoded.size() == kCacheKeySize)
            co_return decoded.decoded;
    }
    // An unusable entry is as good as none: nothing sealed under it can be opened.
    const QByteArray key = secureRandom(kCacheKeySize);
    // Awaited before the key is handed out, so sealing under a new key starts only after the vault
    // write has finished.
    co_await vault().write(entry, QString::fromLatin1(key.toBase64()));
    co_return key;
}

// Each request takes a ticket and waits until a finished write covers it. If request 1 is being
// written when 2 and 3 arrive, both mark the cache dirty and one further write covers them
// together.
QCoro::Task<void> MailStore::saveCache()
{
    if (!cacheEnabled)
        co_return;
    cacheDirty = true;
    const quint64 ticket = ++m_cacheRequested;
    if (!m_flushing) {
        // Runs on by itself; this request waits for the write that covers it.
        auto flush = flushCache();
        Q_UNUSED(flush);
    }
    QPointer<MailStore> self(this);
    // The signal comes after every write, also one that covers only earlier tickets, so the
    // condition is tested again each time.
    while (self && m_cacheCovered < ticket)
        co_await qCoro(this, &MailStore::cacheFlushed);
    // The failed range excludes its lower end: from 1 up to 3 means tickets 2 and 3 throw, while
    // ticket 1 was covered by an earlier write.
    if (self && ticket > m_cacheFailedFrom && ticket <= m_cacheFailedUpTo)
        std::rethrow_exception(m_cacheFailure);
}

// The single write loop, guarded by m_flushing. A failure is recorded instead of leaving the loop,
// so requests made meanwhile still get their write.
QCoro::Task<void> MailStore::flushCache()
{
    QPointer<MailStore> self(this);
    m_flushing = true;
    while (cacheDirty) {
        const quint64 from = m_cacheCovered;
        std::exception_ptr failure;
        try {
            co_await cacheChain.run([this]() { return writeCache(); });
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            m_cacheFailedFrom = from;
            m_cacheFailedUpTo = m_cacheWriteCovers;
            m_cacheFailure = failure;
        }
        // Moves on after a failure too, or the waiting requests would never wake. It must precede
        // the signal, since they read these fields on resuming.
        m_cacheCovered = m_cacheWriteCovers;
        Q_EMIT cacheFlushed();
    }
    m_flushing = false;
}

QCoro::Task<void> MailStore::writeCache()
{
    // Every request made until now is covered by this write; later ones mark the cache dirty again.
    m_cacheWriteCovers = m_cacheRequested;
    cacheDirty = false;
    QPointer<MailStore> self(this);
    // Read once, so that path and key belong to the same profile even if it changes while the
    // vault is read.
    const bool production = productionProfile;
    const QString path = cacheFile(production);
    const QByteArray key = co_await cacheKey(production);
    if (!self)
        co_await NeverResume();
    // Taken after the wait for the key, so changes made during that wait are included.
    const CacheSnapshot snapshot = CacheSnapshot::of(mailboxes, messages, drafts);
    const WriteResult result = co_await whileAlive(this, QtConcurrent::run(sealAndReplace, key, snapshot, path));
    if (result == WriteResult::SealFailed)
        throw Failure(QStringLiteral("Saved mail could not be sealed."));
    if (result == WriteResult::FileFailed)
        throw Failure(QStringLiteral("Saved mail could not be written to this device."));
}

// A missing file is no error and changes nothing. The lists are replaced only after reading, key
// and opening have all succeeded; any failure leaves them as they were and sets the status text.
QCoro::Task<void> MailStore::loadCache()
{
    const QString path = cacheFile();
    if (!QFile::exists(path))
        co_return;
    QPointer<MailStore> self(this);
    bool failed = false;
    try {
        const std::optional<QByteArray> file = co_await whileAlive(this, QtConcurrent::run(readWholeFile, path));
        if (!self)
            co_return;
        // Checked before cacheKey(), which may write a new key to the vault.
        if (!file || file->size() < kCacheHeaderSize)
            throw Failure(QStringLiteral("Short cache file"));
        const QByteArray key = co_await cacheKey();
        if (!self)
            co_return;
        std::optional<CacheLists> lists = co_await whileAlive(this, QtConcurrent::run(openSnapshot, *file, key));
        if (!self)
            co_return;
        if (!lists)
            throw Failure(QStringLiteral("Unreadable cache file"));
        mailboxes = std::move(lists->boxes);
        messages = std::move(lists->messages);
        drafts = std::move(lists->drafts);
        offline = true;
    } catch (...) {
        failed = true;
    }
    if (failed && self)
        status = kCacheUnreadable;
}
