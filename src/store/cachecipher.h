#pragma once

#include "records.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <functional>
#include <optional>

class QIODevice;

// The sealed cache file: 12-byte nonce, 16-byte GCM tag, then the AES-256-GCM
// ciphertext of the snapshot's compact JSON text. Everything here is pure and
// thread-safe: sealing and opening run on a worker with copied inputs.

inline constexpr int kCacheKeySize = 32;
inline constexpr int kCacheNonceSize = 12;
inline constexpr int kCacheTagSize = 16;
inline constexpr int kCacheHeaderSize = kCacheNonceSize + kCacheTagSize;

// Bytes from the operating system's secure random source; throws Failure when it has none.
QByteArray secureRandom(int count);

// What a cache write hands to the worker, taken on the interface thread at
// the cost of a handle per record: an unchanged record read from bytes goes
// out as those bytes, any other as a shared copy of its object. toJson()
// leaves out the messages' loaded "html" bodies.
struct CacheSnapshot
{
    struct Entry
    {
        RecordSourcePtr source; // set: the bytes [begin, begin + length) of it
        quint32 begin = 0;
        quint32 length = 0;
        bool mayHoldHtml = false;
        QJsonObject object;     // otherwise
    };
    QList<Entry> boxes;
    QList<Entry> messages;
    QList<Entry> drafts;

    static CacheSnapshot of(const RecordList &boxes, const RecordList &messages, const RecordList &drafts);
    QByteArray toJson() const;
    // Hands the snapshot's JSON text to `sink` piece by piece, in order, as
    // toJson() would produce it, without holding the whole text.
    void write(const std::function<void(QByteArrayView)> &sink) const;
};

// The lists a snapshot holds.
struct CacheLists
{
    RecordList boxes;
    RecordList messages;
    RecordList drafts;
};

// Empty when the cipher failed.
QByteArray sealCacheBytes(const QByteArray &key, const QByteArray &plaintext);
std::optional<QByteArray> openCacheBytes(const QByteArray &file, const QByteArray &key);

QByteArray sealCache(const QByteArray &key, const CacheSnapshot &snapshot);
// Seals the snapshot into `file` (nonce, tag, ciphertext), streaming: no
// copy of the whole text or ciphertext is made. False on any failure.
bool sealCacheInto(QIODevice &file, const QByteArray &key, const CacheSnapshot &snapshot);
// The lists of a sealed file, read in place: the file's bytes become the
// plaintext the records are read from. Nothing when the file is short,
// tampered, wrongly keyed or not a snapshot of lists of objects.
// `indexMessage` is handed each message as it is read (see RecordBytes).
using MessageIndex = std::function<void(const Record &, QByteArrayView, const std::vector<JsonScan::Member> &)>;
std::optional<CacheLists> openCacheLists(QByteArray file, const QByteArray &key, const MessageIndex &indexMessage = {});
// The lists of a snapshot's text at `base` of `bytes` (which the records
// keep), arriving as `arrival` says when it is set (see JsonScan::scanObject).
std::optional<CacheLists> readCacheLists(QByteArray bytes, qsizetype base, const MessageIndex &indexMessage,
                                         const JsonScan::Arrival &arrival);
// The snapshot object, or nothing when the file is short, tampered, wrongly
// keyed or does not hold a JSON object.
std::optional<QJsonObject> openCache(const QByteArray &file, const QByteArray &key);
// A snapshot's lists (a missing member is an empty list); nothing when a
// member is not a list of objects.
std::optional<CacheLists> snapshotLists(const QJsonObject &snapshot);
