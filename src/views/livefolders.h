#pragma once

class MailStore;

// Folders read live from the mail servers, combined views and the search
// across all folders. The browsing operations join this group later.
namespace LiveFolders {

// The search across all folders is open (the live folder is "__SEARCH__").
bool inSearchEverywhere(const MailStore &store);

} // namespace LiveFolders
