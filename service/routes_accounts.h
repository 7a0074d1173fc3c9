#pragma once

#include "http.h"

#include <QJsonObject>
#include <QString>

namespace rules {
class Sorter;
}

// Handlers of the account routes that need nothing of the Service but the storage.
// Each checks that what it touches belongs to the signed-in account (404 otherwise).
namespace routes {

// Rules (routes_rules.cpp)
void listRules(qint64 accountId, Reply &reply);
void createRule(const HttpRequest &request, qint64 accountId, Reply &reply);
void updateRule(qint64 ruleId, const HttpRequest &request, qint64 accountId, Reply &reply);
void deleteRule(qint64 ruleId, qint64 accountId, Reply &reply);
void runRule(qint64 ruleId, qint64 accountId, rules::Sorter &sorter, Reply &reply);

// Preferences (routes_prefs.cpp)
void getPreferences(qint64 accountId, Reply &reply);
void patchPreferences(const HttpRequest &request, qint64 accountId, Reply &reply);

// Mailboxes (routes_accounts.cpp)
void discover(const HttpRequest &request, Reply &reply);
// Removes the mailbox with all its mail; false when nothing was removed (answered).
bool removeMailbox(qint64 mailboxId, qint64 accountId, Reply &reply);

} // namespace routes
