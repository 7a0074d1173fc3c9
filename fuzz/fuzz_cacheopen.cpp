// Input byte 0 picks the layer: odd = the input is a whole cache file;
// even = the input is a snapshot's plaintext, sealed here with a fixed key so
// that the parsing behind the tag check is reached.
#include "cachecipher.h"

#include <cstddef>
#include <cstdint>

namespace {

const QByteArray &fixedKey()
{
    static const QByteArray key(32, '\x5a');
    return key;
}

void toLists(const std::optional<QJsonObject> &snapshot)
{
    if (!snapshot)
        return;
    const auto lists = snapshotLists(*snapshot);
    if (!lists)
        return;
    // Whatever opened must be written and opened again unchanged.
    const CacheSnapshot again = CacheSnapshot::of(lists->boxes, lists->messages, lists->drafts);
    const auto reopened = openCache(sealCache(fixedKey(), again), fixedKey());
    const auto relisted = reopened ? snapshotLists(*reopened) : std::nullopt;
    if (!relisted || toJsonArray(relisted->boxes) != toJsonArray(lists->boxes)
        || toJsonArray(relisted->drafts) != toJsonArray(lists->drafts)
        || relisted->messages.size() != lists->messages.size())
        __builtin_trap();
    for (qsizetype i = 0; i < lists->messages.size(); ++i) {
        QJsonObject expected = lists->messages[i].json();
        expected.remove(u"html");
        if (relisted->messages[i].json() != expected)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1)
        toLists(openCache(input, fixedKey()));
    else
        toLists(openCache(sealCacheBytes(fixedKey(), input), fixedKey()));
    return 0;
}
