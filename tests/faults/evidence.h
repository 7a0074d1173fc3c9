#pragma once

#include "records.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// What the stand-in service and a device hold at the end of a run, read from
// their files and nothing else: the service's database opened read-only, a
// cache file opened with the key its vault holds.
struct ServiceHolds
{
    QStringList draftBodies;          // every draft of the account, sent or not
    QHash<QString, int> deliveries;   // subject → copies the friend received (archived or not)
    QStringList deliveredBodies;      // the text of every copy the friend received
    QHash<QString, int> copies;       // subject + "\n" + body → copies the friend received
    int scheduled = 0;                // drafts waiting for their time
};

// Empty with `error` set when the database cannot be read.
ServiceHolds readService(const QString &databasePath, const QString &account, const QString &friendAccount,
                         QString *error);

// The lists of a cache file, or nothing when it does not open; a missing file
// gives empty lists.
struct CachedLists
{
    RecordList messages;
    RecordList drafts;
};
std::optional<CachedLists> cachedLists(const QString &path, const QString &keyBase64, QString *why);

// The ids of a list, sorted; `repeated` gets the ones listed more than once.
QStringList sortedIds(const RecordList &list, QStringList *repeated = nullptr);

// Where a text the user saved can be found: a draft or a delivered message
// whose body starts with it (later saves only add to it).
bool heldSomewhere(const QString &body, const QStringList &bodies);
