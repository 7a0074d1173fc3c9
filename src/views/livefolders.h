#pragma once

class MailStore;

// Folders read live from the mail servers, combined views and the search
// across all folders. The browsing operations join this group later.
namespace LiveFolders {

// The search across all folders is open (the live folder is "__SEARCH__").
bool inSearchEverywhere(const MailStore &store);
// The open live view is the archive, the combined Junk or the combined Trash.
bool inArchive(const MailStore &store);
bool inCombinedJunk(const MailStore &store);
bool inCombinedTrash(const MailStore &store);

} // namespace LiveFolders
