/*
 * Tells which combined live view is open by comparing the id of the store's live folder with fixed
 * ids; without a live folder every test is false.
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

} // namespace LiveFolders
