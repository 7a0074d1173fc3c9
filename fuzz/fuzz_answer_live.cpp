// Live folders through the store, answered by the input: an account's folder
// list, a live folder's pages, opening, marking and moving a live item, the
// archive, the combined Junk and Trash and the search across all folders.
// Live items always get negative ids of their own (the archive's keep the
// service's), once each.
#include "fuzzstore.h"
#include "livebrowse.h"
#include "livefolders.h"

namespace {

void checkLive(const MailStore &store)
{
    if (!fuzzstore::uniqueIds(store.liveMessages))
        __builtin_trap();
    // The archive lists service records by their own ids.
    if (LiveFolders::inArchive(store))
        return;
    for (const Record &item : store.liveMessages)
        if (!item.id() || *item.id() >= 0)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    fuzzstore::Script script(data + 1, size - 1);
    auto store = fuzzstore::signedInStore();
    MailStore *s = store.get();
    const Record mailbox = store->mailboxes.first();
    switch (data[0] % 4) {
    case 0:
        fuzzstore::run(LiveFolders::toggleFolders(s, mailbox));
        if (const RecordList folders = store->folderLists.value(1); !folders.isEmpty())
            fuzzstore::run(LiveFolders::openLiveFolder(s, mailbox, folders.first()));
        else
            fuzzstore::run(LiveFolders::openLiveFolder(s, mailbox, fuzzstore::object(R"({"id":"INBOX","name":"Inbox"})")));
        break;
    case 1:
        fuzzstore::run(LiveFolders::openJunk(s));
        break;
    case 2:
        fuzzstore::run(LiveFolders::openArchive(s));
        break;
    default:
        store->searchText = QStringLiteral("invoice from:ann");
        fuzzstore::run(LiveFolders::searchEverywhere(s));
        break;
    }
    checkLive(*store);
    fuzzstore::run(LiveFolders::loadMoreLive(s, false));
    checkLive(*store);
    if (!store->liveMessages.isEmpty()) {
        const qint64 id = *store->liveMessages.first().id();
        fuzzstore::run(LiveFolders::openLiveMessage(s, id));
        fuzzstore::run(LiveFolders::liveState(s, id, true, true));
        if (LiveFolders::inArchive(*store))
            fuzzstore::run(LiveFolders::unarchive(s, id));
        else
            fuzzstore::run(LiveFolders::liveMove(s, id, QStringLiteral("delete")));
    }
    if (LiveFolders::inCombinedJunk(*store))
        fuzzstore::run(LiveFolders::reloadCombined(s));
    checkLive(*store);
    return 0;
}
