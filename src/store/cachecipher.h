#pragma once

#include "records.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <optional>

// The sealed cache file: 12-byte nonce, 16-byte GCM tag, then the AES-256-GCM
// ciphertext of the snapshot's compact JSON text. Everything here is pure and
// thread-safe: sealing and opening run on a worker with copied inputs.

inline constexpr int kCacheKeySize = 32;
inline constexpr int kCacheNonceSize = 12;
inline constexpr int kCacheTagSize = 16;
inline constexpr int kCacheHeaderSize = kCacheNonceSize + kCacheTagSize;

// Bytes from the operating system's secure random source; throws Failure when it has none.
QByteArray secureRandom(int count);

// What a cache write hands to the worker: shared copies of the lists'
// objects. toJson() leaves out the messages' loaded "html" bodies.
struct CacheSnapshot
{
    QList<QJsonObject> boxes;
    QList<QJsonObject> messages;
    QList<QJsonObject> drafts;

    static CacheSnapshot of(const RecordList &boxes, const RecordList &messages, const RecordList &drafts);
    QByteArray toJson() const;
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
// The snapshot object, or nothing when the file is short, tampered, wrongly
// keyed or does not hold a JSON object.
std::optional<QJsonObject> openCache(const QByteArray &file, const QByteArray &key);
// A snapshot's lists (a missing member is an empty list); nothing when a
// member is not a list of objects.
std::optional<CacheLists> snapshotLists(const QJsonObject &snapshot);
