#pragma once

#include "records.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class MailStore;

// A new version-4 UUID (RFC 4122) from the secure random source, lower-case, 8-4-4-4-12.
QString uuid();
// The draft with this id holds text that an upload found already sent under
// another id (a send whose answer was lost went out after all, or another
// device sent it): sending it would deliver that message again.
bool copiedFromSentDraft(const MailStore &store, const QString &id);
// Whether two drafts show the user the same thing.
bool sameDraftContent(const Record &a, const Record &b);
// The id the user's text of draft `id` lives under now: a draft whose id was
// spent or taken by another device's version goes on in the copy it got.
QString ownDraftId(const QHash<QString, QString> &copies, QString id);
// A draft's id, version and user-visible content as the service takes them;
// a mailbox id that is not a number becomes null.
QJsonObject draftFields(const QString &id, const QJsonValue &version, const QString &mailboxId, const QString &to,
                        const QString &cc, const QString &bcc, const std::optional<qint64> &replyToId,
                        const QString &subject, const QString &body, const QString &html);
// A message window's store hands the records `produced` by a save and the
// ids it is done with to the main window's store, which uploads the unsynced
// ones from then on (and at once, awaited, when `upload`). The main window's
// records of them, in the same order, when it took them and wrote its
// cache; the window's list goes on from those.
QCoro::Task<std::optional<RecordList>> handOverDrafts(MailStore *store, RecordList produced = {}, bool upload = false);
