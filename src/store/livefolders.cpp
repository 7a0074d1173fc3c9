/*
 * Tells which live view the store shows by comparing its live folder's id with the fixed ids the
 * views are opened under, and looks up live items for the code that acts on them.
 */
#include "livefolders.h"

#include "mailstore.h"

namespace LiveFolders {

namespace {
bool liveFolderIs(const MailStore &store, QStringView id)
{
    return store.liveFolder && store.liveFolder->text(u"id") == id;
}
} // namespace

bool inSearchEverywhere(const MailStore &store)
{
    return liveFolderIs(store, u"__SEARCH__");
}

bool inArchive(const MailStore &store)
{
    return liveFolderIs(store, u"__ARCHIVE__");
}

bool inCombinedJunk(const MailStore &store)
{
    return liveFolderIs(store, u"__JUNK__");
}

bool inCombinedTrash(const MailStore &store)
{
    return liveFolderIs(store, u"__TRASH__");
}

bool isLive(const Record &message)
{
    return message.isTrue(u"live");
}

std::optional<Record> live(const MailStore &store, qint64 id)
{
    // An item with the right id but no live flag, such as one from the archive, is passed over.
    for (const Record &item : store.liveMessages)
        if (item.id() == id && isLive(item))
            return item;
    return std::nullopt;
}

bool isCurrent(const MailStore &store, const Record &descriptor)
{
    return store.liveFolder && store.liveFolder->isSame(descriptor);
}

} // namespace LiveFolders
