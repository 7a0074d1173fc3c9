// Full syncs and refreshes answered by the input: bootstrap, the pages of the
// message and draft lists, changes pages, the draft uploads and the
// preferences that follow. Whatever comes back, the lists keep unique ids,
// the messages stay newest first, and an unsynced draft keeps its text
// unless the service took it (a 200 to an upload carrying it).
#include "fuzzstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzstore::Script script(data, size);
    auto store = fuzzstore::signedInStore();
    const RecordList before = store->drafts;
    fuzzstore::run(store->sync());
    fuzzstore::run(store->refreshIfReady());
    if (!script.exhausted())
        fuzzstore::run(store->refreshIfReady());

    if (!fuzzstore::uniqueIds(store->messages) || !fuzzstore::uniqueIds(store->drafts))
        __builtin_trap();
    for (qsizetype i = 1; i < store->messages.size(); ++i)
        if (compareNewest(store->messages[i - 1], store->messages[i], u"received_at") > 0)
            __builtin_trap();
    for (const Record &draft : before) {
        if (!draft.isTrue(u"local"))
            continue;
        bool taken = false;
        for (const fuzzstore::Asked &asked : script.asked())
            taken = taken || (asked.path.endsWith(u"/drafts/") && asked.method == "POST" && asked.status == 200
                              && asked.body.value(u"body").toString() == draft.text(u"body"));
        bool kept = false;
        for (const Record &now : store->drafts)
            kept = kept || now.text(u"body") == draft.text(u"body");
        if (!taken && !kept)
            __builtin_trap();
    }
    return 0;
}
