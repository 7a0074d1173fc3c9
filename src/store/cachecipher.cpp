/*
 * Turns three record lists into JSON text sealed with AES-256-GCM, and back into lists. Going out,
 * records become light entries that are written piece by piece to a sink, which either gathers the
 * text or encrypts it a buffer at a time. Coming in, the bytes are decrypted and then either
 * parsed as a JSON object or scanned where they lie, so that the records can keep them. Sealing
 * and opening share one layout: nonce at 0, tag at 12, ciphertext from 28.
 */
#include "cachecipher.h"

#include "errors.h"
#include "jsonwriter.h"
#include "recordbytes.h"
#include "recordslab.h"

#include <QIODevice>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The deleter frees the context on every early return. A failed allocation gives null, which
// callers test before the first cipher call.
CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

uchar *bytes(QByteArray &array)
{
    // data() detaches a shared array first, so writing through this pointer cannot change another
    // holder's bytes.
    return reinterpret_cast<uchar *>(array.data());
}

const uchar *bytes(const QByteArray &array)
{
    // constData() does not detach, so reading a key or a sealed file makes no copy.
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

namespace {

// A record still backed by source bytes is kept as a pointer and a range; any other as its JSON
// object. mayHoldHtml is worked out here so that writeList can pass most records on without
// scanning them.
QList<CacheSnapshot::Entry> entriesOf(const RecordList &records)
{
    QList<CacheSnapshot::Entry> out;
    out.reserve(records.size());
    for (const Record &record : records) {
        CacheSnapshot::Entry entry;
        if (record.source()) {
            entry.source = record.sourcePtr();
            entry.begin = record.sourceBegin();
            entry.length = record.sourceLength();
            entry.mayHoldHtml = record.bytesMayHave(u"html");
        } else {
            entry.object = record.json();
        }
        out.append(std::move(entry));
    }
    return out;
}

// Bytes that go out unchanged unless they hold the member to leave out.
bool holdsMember(QByteArrayView bytes, QStringView name)
{
    std::vector<JsonScan::Member> members;
    JsonScan::membersOf(bytes, 0, members);
    for (const JsonScan::Member &member : members)
        if (JsonScan::keyIs(member, name))
            return true;
    return false;
}

// Writes one JSON array, with commas only between entries: two records give "[", first, ",",
// second, "]", and an empty list gives "[]". The sink must use each view before it returns,
// because the next rewritten entry reuses scratch.
void writeList(const QList<CacheSnapshot::Entry> &list, QStringView skip, QByteArray &scratch,
               const std::function<void(QByteArrayView)> &sink)
{
    sink("[");
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            sink(",");
        const CacheSnapshot::Entry &entry = list[i];
        if (entry.source) {
            const QByteArrayView bytes = entry.source->text().sliced(entry.begin, entry.length);
            // Cheapest test first: boxes and drafts pass with an empty skip, and only a possible
            // "html" leads to a scan. The flag was computed for "html" alone, so skipping another
            // name would need a flag of its own.
            if (skip.isEmpty() || !entry.mayHoldHtml || !holdsMember(bytes, skip)) {
                sink(bytes);
                continue;
            }
            scratch.clear();
            // Source bytes cannot be cut in place, so a record that does hold the member is parsed
            // and written again without it.
            JsonWriter::appendObject(scratch, QJsonDocument::fromJson(bytes.toByteArray()).object(), skip);
        } else {
            scratch.clear();
            JsonWriter::appendObject(scratch, entry.object, skip);
        }
        sink(scratch);
    }
    sink("]");
}

} // namespace

CacheSnapshot CacheSnapshot::of(const RecordList &boxes, const RecordList &messages, const RecordList &drafts)
{
    // Only handles here: this runs on the interface thread.
    CacheSnapshot snapshot;
    snapshot.boxes = entriesOf(boxes);
    snapshot.messages = entriesOf(messages);
    snapshot.drafts = entriesOf(drafts);
    return snapshot;
}

void CacheSnapshot::write(const std::function<void(QByteArrayView)> &sink) const
{
    QByteArray scratch;
    sink("{\"boxes\":");
    writeList(boxes, {}, scratch, sink);
    sink(",\"drafts\":");
    writeList(drafts, {}, scratch, sink);
    // Bodies are loaded on demand and never kept on disk.
    sink(",\"messages\":");
    writeList(messages, u"html", scratch, sink);
    sink("}");
}

QByteArray CacheSnapshot::toJson() const
{
    QByteArray out;
    // A starting guess, not a limit: 100 messages reserve 61,024 bytes, and longer text makes the
    // array grow.
    out.reserve(1024 + 600 * messages.size());
    write([&out](QByteArrayView piece) { out.append(piece); });
    return out;
}

// An empty result can only mean failure, since even an empty plaintext seals to the 28 header
// bytes; 100 bytes of text give 128.
QByteArray sealCacheBytes(const QByteArray &key, const QByteArray &plaintext)
{
    if (key.size() != kCacheKeySize)
        return {};
    QByteArray out(kCacheHeaderSize + plaintext.size(), Qt::Uninitialized);
    // Each seal draws a fresh nonce: using one twice under the same key would break GCM's
    // protection.
    if (RAND_bytes(bytes(out), kCacheNonceSize) != 1)
        return {};
    CipherContext ctx = newContext();
    int length = 0;
    // The order matters: cipher first, then the nonce length, and only then the key and nonce,
    // which are read by that length.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kCacheNonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(out)) != 1)
        return {};
    uchar *cipher = bytes(out) + kCacheHeaderSize;
    if (!plaintext.isEmpty() && EVP_EncryptUpdate(ctx.get(), cipher, &length, bytes(plaintext), int(plaintext.size())) != 1)
        return {};
    int tail = 0;
    // The tag covers the whole text, so it exists only after the final call and is then put into
    // the gap left behind the nonce.
    if (EVP_EncryptFinal_ex(ctx.get(), cipher + length, &tail) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kCacheTagSize, bytes(out) + kCacheNonceSize) != 1)
        return {};
    return out;
}

std::optional<QByteArray> openCacheBytes(const QByteArray &file, const QByteArray &key)
{
    if (file.size() < kCacheHeaderSize || key.size() != kCacheKeySize)
        return std::nullopt;
    // Cannot be negative after the size check. A file of exactly 28 bytes gives 0: the update is
    // skipped, but the tag is still checked.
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
    // The tag is compared here. A wrong key or a changed byte fails, and the text decrypted so far
    // is dropped unread.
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
    // rows() reports a bad member by throwing; one bad list gives up all three, so no caller gets
    // a partial snapshot.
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

// Expects a seekable device positioned at its start. On false, part of the content may already be
// written, so the caller must discard the file, as replaceFileDurably does.
bool sealCacheInto(QIODevice &file, const QByteArray &key, const CacheSnapshot &snapshot)
{
    if (key.size() != kCacheKeySize)
        return false;
    QByteArray header(kCacheHeaderSize, '\0');
    if (RAND_bytes(bytes(header), kCacheNonceSize) != 1)
        return false;
    CipherContext ctx = newContext();
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kCacheNonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(header)) != 1)
        return false;
    // The tag's 16 bytes go out as zeros to hold their place. Failures before this write leave the
    // position unmoved, which is how sealAndReplace tells a sealing failure from a file failure.
    if (file.write(header) != header.size())
        return false;
    // One small buffer, reused: the text's pieces (a record each, mostly)
    // are gathered in it and sealed where they lie in one call per buffer,
    // and the ciphertext goes to the file as it is made.
    constexpr qsizetype kChunk = 256 * 1024;
    QByteArray out(kChunk + 64, Qt::Uninitialized);
    qsizetype pending = 0;
    bool ok = true;
    // GCM output is as long as its input, so the buffer is encrypted onto itself. Once ok is false
    // it stays false, and later pieces are ignored.
    const auto flush = [&] {
        int length = 0;
        if (ok && pending
            && (EVP_EncryptUpdate(ctx.get(), bytes(out), &length, bytes(out), int(pending)) != 1 || length != pending
                || file.write(out.constData(), pending) != pending))
            ok = false;
        pending = 0;
    };
    snapshot.write([&](QByteArrayView piece) {
        while (ok && !piece.isEmpty()) {
            // Fills the buffer to exactly kChunk: with 262,000 bytes pending, a 500-byte piece
            // gives 144, the buffer is flushed, and the other 356 start the next one.
            const qsizetype take = std::min(piece.size(), kChunk - pending);
            std::memcpy(out.data() + pending, piece.data(), size_t(take));
            pending += take;
            piece = piece.sliced(take);
            if (pending >= kChunk)
                flush();
        }
    });
    // Seals the last, partly filled buffer, which must happen before the final call.
    flush();
    int tail = 0;
    if (!ok || EVP_EncryptFinal_ex(ctx.get(), bytes(out), &tail) != 1 || tail != 0)
        return false;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kCacheTagSize, bytes(header) + kCacheNonceSize) != 1)
        return false;
    const qint64 end = file.pos();
    // Goes back to fill in the tag, then returns to the end because sealAndReplace reads the
    // position as the file's size.
    return file.seek(kCacheNonceSize) && file.write(header.constData() + kCacheNonceSize, kCacheTagSize) == kCacheTagSize
        && file.seek(end);
}

std::optional<CacheLists> openCacheLists(QByteArray file, const QByteArray &key, const MessageIndex &indexMessage)
{
    if (file.size() < kCacheHeaderSize || key.size() != kCacheKeySize)
        return std::nullopt;
    const qsizetype cipherSize = file.size() - kCacheHeaderSize;
    CipherContext ctx = newContext();
    int length = 0;
    QByteArray tag = file.mid(kCacheNonceSize, kCacheTagSize);
    // Decrypted where it lies: the plaintext needs no memory of its own.
    uchar *data = bytes(file);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kCacheNonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), data) != 1)
        return std::nullopt;
    if (cipherSize > 0
        && EVP_DecryptUpdate(ctx.get(), data + kCacheHeaderSize, &length, data + kCacheHeaderSize, int(cipherSize)) != 1)
        return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kCacheTagSize, tag.data()) != 1)
        return std::nullopt;
    int tail = 0;
    // The records are read only after the tag has matched.
    if (EVP_DecryptFinal_ex(ctx.get(), data + kCacheHeaderSize + length, &tail) != 1)
        return std::nullopt;
    const RecordSlab::Scope slab;
    return readCacheLists(std::move(file), kCacheHeaderSize, indexMessage, {});
}

// Scans the text in place, and falls back to a full JSON parse if that fails; only the scan is
// given indexMessage. With an arrival, the tag may still be unchecked while records are read, so
// the caller must wait for the verdict before using the result, as openCacheFile does.
std::optional<CacheLists> readCacheLists(QByteArray bytes, qsizetype base, const MessageIndex &indexMessage,
                                         const JsonScan::Arrival &arrival)
{
    // The slots must keep this order, because the return at the end picks the lists by position.
    std::vector<RecordBytes::List> lists(3);
    lists[0].name = QStringLiteral("boxes");
    lists[1].name = QStringLiteral("messages");
    lists[1].index = indexMessage;
    lists[2].name = QStringLiteral("drafts");
    // The records keep the bytes: no room to spare behind them.
    if (!arrival && bytes.capacity() > bytes.size() + bytes.size() / 8 + 64)
        bytes.squeeze();
    // A handle of our own for the fallback below: nothing writes through
    // it, so the bytes are shared, not copied.
    QByteArray whole = bytes;
    if (!RecordBytes::readArriving(std::move(bytes), base, lists, arrival)) {
        // The scan is stricter than the JSON reader in a few corners no writer
        // of ours produces (a byte-order mark, "1." as a number); such a text
        // is read as before, whole. Bytes that never arrived are no text.
        if (arrival && arrival(whole.size() - base) != whole.size() - base)
            return std::nullopt;
        // Drops whatever the failed scan had already gathered.
        lists.clear();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArrayView(whole).sliced(base).toByteArray(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return std::nullopt;
        return snapshotLists(document.object());
    }
    whole = QByteArray();
    // One list of the wrong kind rejects the whole snapshot, as in snapshotLists.
    for (const RecordBytes::List &list : lists)
        if (list.shape == RecordBytes::Shape::Other || !list.onlyObjects)
            return std::nullopt;
    // No "html" to strip: writes never put one in, and the tag proves the file is ours.
    return CacheLists{std::move(lists[0].records), std::move(lists[1].records), std::move(lists[2].records)};
}
