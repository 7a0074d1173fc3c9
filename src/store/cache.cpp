// The sealed cache: coalesced writes, sealed and written off the interface thread.
#include "cachecipher.h"
#include "cachefile.h"
#include "cacheopen.h"
#include "errors.h"
#include "logging.h"
#include "messagefacts.h"
#include "mailstore.h"
#include "neverresume.h"
#include "search.h"
#include "nextemission.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroSignal>

namespace {

QString cacheUnreadableText()
{
    return QCoreApplication::translate("Cache", "Saved mail on this device could not be opened.");
}

// Outcome of the worker part of a cache write.
enum class WriteResult { Written, SealFailed, FileFailed };

struct Written
{
    WriteResult result = WriteResult::SealFailed;
    qsizetype bytes = 0;
};

Written sealAndReplace(const QByteArray &key, const CacheSnapshot &snapshot, const QString &path,
                       const QString &keepOldAs)
{
    // Sealed straight into the file: neither the text nor the ciphertext is
    // held whole, so a write costs little more than the cipher itself.
    bool sealFailed = false;
    qsizetype size = 0;
    const bool written = replaceFileDurably(
            path,
            [&](QIODevice &file) {
                const qint64 before = file.pos();
                if (sealCacheInto(file, key, snapshot)) {
                    size = qsizetype(file.pos());
                    return true;
                }
                sealFailed = file.pos() == before || key.size() != kCacheKeySize;
                return false;
            },
            keepOldAs);
    if (written)
        return {WriteResult::Written, size};
    return {sealFailed ? WriteResult::SealFailed : WriteResult::FileFailed, 0};
}

QString cacheKeyEntry(bool production)
{
    return production ? QStringLiteral("production_cache_key") : QStringLiteral("cache_key");
}

// A write that outlived the profile it was taken from: it lands nowhere.
StateError staleWrite()
{
    return StateError(
        QCoreApplication::translate("Cache", "Saved mail was not written: the profile changed meanwhile."));
}

// Started outside the coroutine: a lambda built inside a co_await
// expression is destroyed twice by GCC 12.
QFuture<CacheFileOpen> openOnWorker(QString path, QByteArray key)
{
    return QtConcurrent::run([path = std::move(path), key = std::move(key)] {
        MessageIndexer indexer;
        return openCacheFile(path, key, std::ref(indexer));
    });
}

// The worker's result, resuming only while the owner exists: a store closed
// during a write must not have its chains touched when the worker finishes.
template<typename T>
QCoro::Task<T> whileAlive(QObject *owner, QFuture<T> future)
{
    auto *watcher = new QFutureWatcher<T>(owner);
    auto finished = qCoro(watcher, &QFutureWatcherBase::finished);
    watcher->setFuture(future);
    co_await finished;
    watcher->deleteLater();
    // Moved out: a copy left in the future's store would make the cache's
    // bytes shared, and reading them in place would then copy them all.
    co_return future.takeResult();
}

} // namespace

void MailStore::beginProfileChange()
{
    clearLists();
    ++m_profileGeneration;
    m_profileChanging = true;
    m_cacheStaleUpTo = m_cacheRequested;
}

void MailStore::endProfileChange()
{
    m_profileChanging = false;
    m_cacheStaleUpTo = m_cacheRequested;
}

QCoro::Task<std::optional<QByteArray>> MailStore::storedCacheKey(bool production)
{
    const std::optional<QString> stored = co_await vault().read(cacheKeyEntry(production));
    if (stored) {
        const auto decoded = QByteArray::fromBase64Encoding(stored->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && decoded.decoded.size() == kCacheKeySize)
            co_return decoded.decoded;
    }
    // An unusable entry is as good as none: nothing sealed under it can be opened.
    co_return std::nullopt;
}

QCoro::Task<QByteArray> MailStore::cacheKey(std::optional<bool> production)
{
    const bool prod = production.value_or(productionProfile);
    QPointer<MailStore> self(this);
    const std::optional<QByteArray> stored = co_await storedCacheKey(prod);
    co_await StopIfGone{self};
    if (stored)
        co_return *stored;
    const QByteArray key = secureRandom(kCacheKeySize);
    co_await vault().write(cacheKeyEntry(prod), QString::fromLatin1(key.toBase64()));
    co_return key;
}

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
    while (self && m_cacheCovered < ticket)
        co_await NextEmission<MailStore>{this, &MailStore::cacheFlushed};
    if (self && ticket > m_cacheFailedFrom && ticket <= m_cacheFailedUpTo)
        std::rethrow_exception(m_cacheFailure);
}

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
            // Waiters resume from the event loop, possibly after the next
            // write failed too: back-to-back failures keep one joined range.
            if (from != m_cacheFailedUpTo)
                m_cacheFailedFrom = from;
            m_cacheFailedUpTo = m_cacheWriteCovers;
            m_cacheFailure = failure;
        }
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
    // Lists, file and key are taken under one profile generation. A switch,
    // sign-out or removal that begins meanwhile makes the write stale: it
    // then writes nothing and makes no key, so no profile gets another's
    // lists and nothing removed comes back. Requests made before a change
    // ended asked to keep lists that are gone: they are dropped too.
    if (m_profileChanging || m_cacheWriteCovers <= m_cacheStaleUpTo) {
        qCDebug(lcCache) << "write dropped: the profile changed meanwhile";
        throw staleWrite();
    }
    const quint64 generation = m_profileGeneration;
    const bool production = productionProfile;
    const QString path = cacheFile(production);
    const CacheSnapshot snapshot = CacheSnapshot::of(mailboxes, messages, drafts);
    QPointer<MailStore> self(this);
    std::optional<QByteArray> key = co_await storedCacheKey(production);
    co_await StopIfGone{self};
    if (generation != m_profileGeneration)
        throw staleWrite();
    if (!key) {
        key = secureRandom(kCacheKeySize);
        co_await vault().write(cacheKeyEntry(production), QString::fromLatin1(key->toBase64()));
        co_await StopIfGone{self};
        if (generation != m_profileGeneration)
            throw staleWrite();
    }
    // A file that could not be opened may hold unsynced drafts: keep it aside.
    const QString keepOldAs = m_unreadableCache == path ? path + QStringLiteral(".unreadable") : QString();
    QElapsedTimer elapsed;
    elapsed.start();
    const auto [result, bytes] =
            co_await whileAlive(this, QtConcurrent::run(sealAndReplace, *key, snapshot, path, keepOldAs));
    if (result == WriteResult::Written)
        qCDebug(lcCache) << "wrote" << bytes << "bytes:" << snapshot.messages.size() << "messages,"
                         << snapshot.drafts.size() << "drafts, in" << elapsed.elapsed() << "ms";
    else
        qCDebug(lcCache) << "write failed:" << (result == WriteResult::SealFailed ? "sealing" : "the file");
    if (result == WriteResult::Written && !keepOldAs.isEmpty() && m_unreadableCache == path)
        m_unreadableCache.clear();
    if (result == WriteResult::SealFailed)
        throw Failure(QCoreApplication::translate("Cache", "Saved mail could not be sealed."));
    if (result == WriteResult::FileFailed)
        throw Failure(QCoreApplication::translate("Cache", "Saved mail could not be written to this device."));
}

QCoro::Task<void> MailStore::loadCache()
{
    const QString path = cacheFile();
    if (!QFile::exists(path))
        co_return;
    QPointer<MailStore> self(this);
    bool failed = false;
    try {
        const QFileInfo info(path);
        if (!info.isReadable() || info.size() < kCacheHeaderSize) {
            m_unreadableCache = path;
            qCDebug(lcCache) << "open failed:" << (info.isReadable() ? "the file is too short" : "the file could not be read");
            throw Failure(QStringLiteral("Short cache file"));
        }
        const QByteArray key = co_await cacheKey();
        if (!self)
            co_return;
        CacheFileOpen opened = co_await whileAlive(this, openOnWorker(path, key));
        if (!self)
            co_return;
        using Outcome = CacheFileOpen::Outcome;
        if (opened.outcome == Outcome::Unreadable || opened.outcome == Outcome::TooShort) {
            m_unreadableCache = path;
            qCDebug(lcCache) << "open failed:"
                             << (opened.outcome == Outcome::TooShort ? "the file is too short" : "the file could not be read");
            throw Failure(QStringLiteral("Short cache file"));
        }
        const qsizetype fileSize = opened.size;
        if (opened.outcome != Outcome::Opened) {
            m_unreadableCache = path;
            qCDebug(lcCache) << "open failed:" << fileSize << "bytes that do not open with the stored key";
            throw Failure(QStringLiteral("Unreadable cache file"));
        }
        if (m_unreadableCache == path)
            m_unreadableCache.clear();
        mailboxes = std::move(opened.lists.boxes);
        messages = std::move(opened.lists.messages);
        drafts = std::move(opened.lists.drafts);
        offline = true;
        qCDebug(lcCache) << "opened" << fileSize << "bytes:" << mailboxes.size() << "mailboxes," << messages.size()
                         << "messages," << drafts.size() << "drafts";
        prepareSearchWhileIdle(*this);
    } catch (...) {
        failed = true;
    }
    if (failed && self)
        status = cacheUnreadableText();
}
