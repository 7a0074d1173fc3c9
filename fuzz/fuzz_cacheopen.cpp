// Input byte 0 picks the layer: odd = the input is a whole cache file;
// even = the input is a snapshot's plaintext, sealed here with a fixed key so
// that the reading behind the tag check is reached. The lists read on demand
// from the bytes must open exactly when the whole-text reader opens them, and
// answer every member as it does; so must the lists read while the text
// arrives in pieces (of a size the rest of byte 0 picks) and those of the
// start-up path, which reads and decrypts a file while it reads the records.
// The list facts made while the messages are read are those of the built ones.
#include "cacheopen.h"
#include "messagefacts.h"

#include <QJsonArray>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>

namespace {

const QByteArray &fixedKey()
{
    static const QByteArray key(32, '\x5a');
    return key;
}

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Every member of the lazy records reads as in the built ones.
void sameRecords(const RecordList &lazy, const RecordList &built)
{
    check(lazy.size() == built.size());
    for (qsizetype i = 0; i < lazy.size(); ++i) {
        const QJsonObject &object = built[i].json();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            check(lazy[i].value(it.key()) == it.value());
            check(lazy[i].has(it.key()) == (!it.value().isNull() && !it.value().isUndefined()));
        }
        for (QStringView absent : {u"id", u"html", u"received_at", u"summary", u"x_missing"})
            if (!object.contains(absent))
                check(lazy[i].value(absent).isUndefined());
        check(lazy[i].id() == built[i].id());
        check(lazy[i].idText() == built[i].idText());
        check(lazy[i].json() == object);
    }
}

void sameFacts(const RecordList &lazy, const RecordList &built)
{
    for (qsizetype i = 0; i < lazy.size(); ++i) {
        // Text read whole (the scan refused it) gives built records, whose
        // facts come later.
        const MessageFacts *indexed = cachedFactsOf(lazy[i]);
        check(indexed || !lazy[i].source());
        if (!indexed)
            continue;
        const MessageFacts expected(built[i]);
        check(indexed->received == expected.received && indexed->snoozed() == expected.snoozed()
              && indexed->hasSnoozeValue == expected.hasSnoozeValue && indexed->inboxFolder == expected.inboxFolder
              && indexed->sentFolder == expected.sentFolder && indexed->readFalse == expected.readFalse
              && indexed->flagged == expected.flagged && indexed->attachments == expected.attachments
              && indexed->address.text() == expected.address.text());
    }
}

// The plaintext handed over a few bytes at a time.
std::optional<CacheLists> arriving(const QByteArray &file, int piece)
{
    const std::optional<QByteArray> plain = openCacheBytes(file, fixedKey());
    if (!plain)
        return std::nullopt;
    qsizetype arrived = 0;
    const qsizetype total = plain->size();
    return readCacheLists(*plain, 0, {}, [&arrived, total, piece](qsizetype) {
        arrived = std::min(total, arrived + piece);
        return arrived;
    });
}

std::optional<CacheLists> fromFile(const QByteArray &file)
{
    QTemporaryFile stored;
    check(stored.open() && stored.write(file) == file.size() && stored.flush());
    MessageIndexer indexer;
    CacheFileOpen opened = openCacheFile(stored.fileName(), fixedKey(), std::ref(indexer));
    if (file.size() < kCacheHeaderSize)
        check(opened.outcome == CacheFileOpen::Outcome::TooShort);
    if (opened.outcome != CacheFileOpen::Outcome::Opened)
        return std::nullopt;
    return std::move(opened.lists);
}

void sameLists(const std::optional<CacheLists> &lists, const std::optional<CacheLists> &whole)
{
    check(lists.has_value() == whole.has_value());
    if (!lists)
        return;
    sameRecords(lists->boxes, whole->boxes);
    sameRecords(lists->messages, whole->messages);
    sameRecords(lists->drafts, whole->drafts);
}

void open(const QByteArray &file, int piece)
{
    const std::optional<QJsonObject> snapshot = openCache(file, fixedKey());
    const std::optional<CacheLists> whole = snapshot ? snapshotLists(*snapshot) : std::nullopt;
    sameLists(arriving(file, piece), whole);
    const std::optional<CacheLists> started = fromFile(file);
    sameLists(started, whole);
    if (started)
        sameFacts(started->messages, whole->messages);
    MessageIndexer indexer;
    const std::optional<CacheLists> lists = openCacheLists(file, fixedKey(), std::ref(indexer));
    sameLists(lists, whole);
    if (!lists)
        return;
    sameFacts(lists->messages, whole->messages);

    // Whatever opened must be written (unchanged records as their bytes) and
    // opened again by the whole-text reader unchanged.
    const CacheSnapshot again = CacheSnapshot::of(lists->boxes, lists->messages, lists->drafts);
    const auto reopened = openCache(sealCache(fixedKey(), again), fixedKey());
    const auto relisted = reopened ? snapshotLists(*reopened) : std::nullopt;
    check(relisted && toJsonArray(relisted->boxes) == toJsonArray(whole->boxes)
          && toJsonArray(relisted->drafts) == toJsonArray(whole->drafts)
          && relisted->messages.size() == whole->messages.size());
    for (qsizetype i = 0; i < whole->messages.size(); ++i) {
        QJsonObject expected = whole->messages[i].json();
        expected.remove(u"html");
        check(relisted->messages[i].json() == expected);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const int piece = 1 + (data[0] >> 1) % 16;
    if (data[0] & 1)
        open(input, piece);
    else
        open(sealCacheBytes(fixedKey(), input), piece);
    return 0;
}
