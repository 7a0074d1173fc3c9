#include "livefolders.h"

#include "mailstore.h"

namespace LiveFolders {

bool inSearchEverywhere(const MailStore &store)
{
    return store.liveFolder && store.liveFolder->text(u"id") == u"__SEARCH__";
}

} // namespace LiveFolders
