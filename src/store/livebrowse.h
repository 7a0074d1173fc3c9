#pragma once

#include "records.h"
#include "serviceclient.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

class MailStore;

// Parts of the live views shared by their source files.
namespace LiveFolders {

// The service origin, "/api/native/mailboxes/{id}/browse/", then path and query.
QUrl browseUrl(const MailStore &store, const QJsonValue &mailboxId, const QString &path, const QueryItems &query = {});
// Shows a new live view: an empty list, no cursor, no error, no selection.
void resetLiveView(MailStore &store, const QString &viewName, Record descriptor);
// A read, flag or move request for an item, while a live folder is open.
QCoro::Task<void> liveAction(MailStore *store, Record item, QString action);
QCoro::Task<void> loadArchive(MailStore *store);
// Reads the open combined Junk or Trash again from every account ("Try again").
QCoro::Task<void> reloadCombined(MailStore *store);

} // namespace LiveFolders
