#pragma once

#include "records.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

struct HttpAnswer;

// Reading the service's live and search answers; no store involved.
namespace LiveFolders {

// The object of a browse answer. A 409 with "reconnect" true marks the
// mailbox not modifiable and throws ReconnectNeeded (with the answer when
// the mailbox is not listed); anything else goes through MailboxApi::json.
QJsonObject liveJson(RecordList &mailboxes, const HttpAnswer &answer, const QJsonValue &mailboxId);
// A copy of a service record with the next live id (counting down) and "live" true.
Record newLiveItem(qint64 &idCounter, const QJsonObject &source);
// The object elements of a list; anything else in it is skipped.
QList<QJsonObject> objectsOf(const QJsonValue &list);
// A cursor or reference as the service expects it back: texts as they are,
// whole numbers without a fraction, "" for anything else.
QString asText(const QJsonValue &value);
// The paging state to send back, when the search goes on.
std::optional<QJsonObject> nextPages(const QJsonValue &next);
// Adds a page of search results to a live list, newest first.
void mergeSearchResults(RecordList &list, qint64 &idCounter, const QJsonValue &results);
QString combinedFailureText(const QString &name, int count);
QString searchFailureText(int count);

} // namespace LiveFolders
