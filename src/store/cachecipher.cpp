#include "cachecipher.h"

#include "errors.h"
#include "jsonwriter.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

uchar *bytes(QByteArray &array)
{
    return reinterpret_cast<uchar *>(array.data());
}

const uchar *bytes(const QByteArray &array)
{
    return reinterpret_cast<const uchar *>(array.constData());
}

} // namespace

QByteArray secureRandom(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(bytes(out), count) != 1)
        throw Failure(QCoreApplication::translate("Cache", "The secure random source is not available."));
    return out;
}

CacheSnapshot CacheSnapshot::of(const RecordList &boxes, const RecordList &messages, const RecordList &drafts)
{
    // Only shared copies here: this runs on the interface thread.
    CacheSnapshot snapshot;
    snapshot.boxes.reserve(boxes.size());
    for (const Record &box : boxes)
        snapshot.boxes.append(box.json());
    snapshot.messages.reserve(messages.size());
    for (const Record &message : messages)
        snapshot.messages.append(message.json());
    snapshot.drafts.reserve(drafts.size());
    for (const Record &draft : drafts)
        snapshot.drafts.append(draft.json());
    return snapshot;
}

QByteArray CacheSnapshot::toJson() const
{
    QByteArray out;
    out.reserve(1024 + 600 * messages.size());
    const auto appendList = [&out](const QList<QJsonObject> &list, QStringView skip) {
        out += '[';
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i)
                out += ',';
            JsonWriter::appendObject(out, list[i], skip);
        }
        out += ']';
    };
    out += "{\"boxes\":";
    appendList(boxes, {});
    out += ",\"drafts\":";
    appendList(drafts, {});
    // Bodies are loaded on demand and never kept on disk.
    out += ",\"messages\":";
    appendList(messages, u"html");
    out += '}';
    return out;
}

QByteArray sealCacheBytes(const QByteArray &key, const QByteArray &plaintext)
{
    if (key.size() != kCacheKeySize)
        return {};
    QByteArray out(kCacheHeaderSize + plaintext.size(), Qt::Uninitialized);
    if (RAND_bytes(bytes(out), kCacheNonceSize) != 1)
        return {};
    CipherContext ctx = newContext();
    int length = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kCacheNonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(out)) != 1)
        return {};
    uchar *cipher = bytes(out) + kCacheHeaderSize;
    if (!plaintext.isEmpty() && EVP_EncryptUpdate(ctx.get(), cipher, &length, bytes(plaintext), int(plaintext.size())) != 1)
        return {};
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), cipher + length, &tail) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kCacheTagSize, bytes(out) + kCacheNonceSize) != 1)
        return {};
    return out;
}

std::optional<QByteArray> openCacheBytes(const QByteArray &file, const QByteArray &key)
{
    if (file.size() < kCacheHeaderSize || key.size() != kCacheKeySize)
        return std::nullopt;
    const qsizetype cipherSize = file.size() - kCacheHeaderSize;
    QByteArray plain(cipherSize, Qt::Uninitialized);
    CipherContext ctx = newContext();
    int length = 0;
    // The tag is handed over as a copy: OpenSSL's control call takes a non-const pointer.
    QByteArray tag = file.mid(kCacheNonceSize, kCacheTagSize);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kCacheNonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(file)) != 1)
        return std::nullopt;
    if (cipherSize > 0
        && EVP_DecryptUpdate(ctx.get(), bytes(plain), &length, bytes(file) + kCacheHeaderSize, int(cipherSize)) != 1)
        return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kCacheTagSize, tag.data()) != 1)
        return std::nullopt;
    int tail = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + length, &tail) != 1)
        return std::nullopt;
    return plain;
}

QByteArray sealCache(const QByteArray &key, const CacheSnapshot &snapshot)
{
    return sealCacheBytes(key, snapshot.toJson());
}

std::optional<QJsonObject> openCache(const QByteArray &file, const QByteArray &key)
{
    std::optional<QByteArray> plain = openCacheBytes(file, key);
    if (!plain)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*plain, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<CacheLists> snapshotLists(const QJsonObject &snapshot)
{
    CacheLists lists;
    try {
        lists.boxes = rows(snapshot.value(u"boxes"));
        lists.messages = rows(snapshot.value(u"messages"));
        lists.drafts = rows(snapshot.value(u"drafts"));
    } catch (const RowsError &) {
        return std::nullopt;
    }
    // No "html" to strip: writes never put one in, and the tag proves the file is ours.
    return lists;
}
