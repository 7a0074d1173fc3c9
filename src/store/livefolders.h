#pragma once

#include "liveanswers.h"
#include "records.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class MailStore;

// Folders read live from the mail servers, the combined Junk and Trash, the
// archive and the search across all folders. Live items get negative ids and
// are never cached. Every load remembers the descriptor (the live folder
// record) it was started for and drops its result when the store shows
// another one.
namespace LiveFolders {

// The search across all folders is open (the live folder is "__SEARCH__").
bool inSearchEverywhere(const MailStore &store);
// The open live view is the archive, the combined Junk or the combined Trash.
bool inArchive(const MailStore &store);
bool inCombinedJunk(const MailStore &store);
bool inCombinedTrash(const MailStore &store);
bool isLive(const Record &message);
// The live item with that id, or none.
std::optional<Record> live(const MailStore &store, qint64 id);

// Shows or hides an account's folders, fetching them the first time.
QCoro::Task<void> toggleFolders(MailStore *store, Record mailbox);
QCoro::Task<void> openLiveFolder(MailStore *store, Record mailbox, Record folder);
QCoro::Task<void> openJunk(MailStore *store);
QCoro::Task<void> openTrash(MailStore *store);
QCoro::Task<void> openArchive(MailStore *store);
// The next page (first false) or the first page again (first true, "Try again").
QCoro::Task<void> loadMoreLive(MailStore *store, bool first);
// Selects the item, fetches its body once and marks it read.
QCoro::Task<void> openLiveMessage(MailStore *store, qint64 id);
// Optimistic; never throws, a failure goes to the status line.
QCoro::Task<void> liveState(MailStore *store, qint64 id, std::optional<bool> isRead, std::optional<bool> flagged);
// "delete" or "inbox"; throws AccountError or ReconnectNeeded after putting the item back.
QCoro::Task<void> liveMove(MailStore *store, qint64 id, QString action);
// Moves an archive item back to the inbox; throws AccountError.
QCoro::Task<void> unarchive(MailStore *store, qint64 id);
// Searches every folder of every account page by page into the live list.
QCoro::Task<void> searchEverywhere(MailStore *store);

// The live folder is still this descriptor (the same object, not an equal one).
bool isCurrent(const MailStore &store, const Record &descriptor);

} // namespace LiveFolders
