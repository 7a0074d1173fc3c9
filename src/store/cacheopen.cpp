#include "cacheopen.h"

#include "recordslab.h"

#include <QFile>

#include <sys/mman.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Small enough to be decrypted while the read left it in the cache, large
// enough that waking the reader of the records costs nothing.
constexpr qsizetype kPiece = 256 * 1024;

// Touching fresh memory costs a fault per page, and the faults of this
// thread and the indexing one wait on each other: each piece's pages are
// made in one call before the read fills them (a hint; older systems
// refuse it and fault as usual).
void populate(uchar *data, qsizetype size)
{
#if defined(MADV_POPULATE_WRITE)
    static const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr begin = (quintptr(data) + page - 1) & ~(page - 1);
    const quintptr end = (quintptr(data) + quintptr(size)) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

enum class Verdict { Reading, Whole, Forged, Unreadable };

// Reads the sealed file's text into `data` and decrypts it there, piece by
// piece; `arrived` counts the plaintext bytes ready (-1 once none will
// come) and wakes whoever waits on it.
Verdict readAndDecrypt(QFile &file, uchar *data, qsizetype size, const QByteArray &key,
                       std::atomic<qsizetype> &arrived)
{
    const auto fail = [&](Verdict verdict) {
        arrived.store(-1, std::memory_order_release);
        arrived.notify_all();
        return verdict;
    };
    if (file.read(reinterpret_cast<char *>(data), kCacheHeaderSize) != kCacheHeaderSize)
        return fail(Verdict::Unreadable);
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const auto *keyBytes = reinterpret_cast<const uchar *>(key.constData());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kCacheNonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, keyBytes, data) != 1)
        return fail(Verdict::Forged);
    uchar *const text = data + kCacheHeaderSize;
    const qsizetype total = size - kCacheHeaderSize;
    qsizetype done = 0;
    while (done < total) {
        const qsizetype piece = std::min(kPiece, total - done);
        populate(text + done, piece);
        if (file.read(reinterpret_cast<char *>(text + done), piece) != piece)
            return fail(Verdict::Unreadable);
        int length = 0;
        if (EVP_DecryptUpdate(ctx.get(), text + done, &length, text + done, int(piece)) != 1 || length != piece)
            return fail(Verdict::Forged);
        done += piece;
        arrived.store(done, std::memory_order_release);
        arrived.notify_all();
    }
    int tail = 0;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kCacheTagSize, data + kCacheNonceSize) != 1
        || EVP_DecryptFinal_ex(ctx.get(), text + done, &tail) != 1)
        return fail(Verdict::Forged);
    arrived.notify_all();
    return Verdict::Whole;
}

} // namespace

CacheFileOpen openCacheFile(const QString &path, const QByteArray &key, const MessageIndex &indexMessage)
{
    CacheFileOpen out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return out;
    out.size = qsizetype(file.size());
    if (out.size < kCacheHeaderSize) {
        out.outcome = CacheFileOpen::Outcome::TooShort;
        return out;
    }
    out.outcome = CacheFileOpen::Outcome::NotOpened;
    if (key.size() != kCacheKeySize)
        return out;
    // Sized exactly: the records keep these bytes, read and decrypted in place.
    QByteArray bytes(out.size, Qt::Uninitialized);
    uchar *const data = reinterpret_cast<uchar *>(bytes.data());
    const qsizetype total = out.size - kCacheHeaderSize;
    std::atomic<qsizetype> arrived{0};
    Verdict verdict = Verdict::Reading;
    std::optional<CacheLists> lists;
    // The reader writes into these bytes until it ends, even when the
    // records are dropped before (a text that does not read): held here.
    const QByteArray held = bytes;
    {
        std::jthread reader([&] { verdict = readAndDecrypt(file, data, out.size, key, arrived); });
        const JsonScan::Arrival arrival = [&arrived, total](qsizetype at) -> qsizetype {
            const qsizetype wanted = std::min(at, total);
            for (;;) {
                const qsizetype now = arrived.load(std::memory_order_acquire);
                if (now < 0 || now >= wanted)
                    return now;
                arrived.wait(now, std::memory_order_acquire);
            }
        };
        const RecordSlab::Scope slab;
        lists = readCacheLists(std::move(bytes), kCacheHeaderSize, indexMessage, arrival);
    } // the reader has finished: its verdict stands
    if (verdict == Verdict::Unreadable) {
        out.outcome = CacheFileOpen::Outcome::Unreadable;
    } else if (verdict == Verdict::Whole && lists) {
        out.outcome = CacheFileOpen::Outcome::Opened;
        out.lists = std::move(*lists);
    }
    return out;
}
