#pragma once

#include "records.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// A new version-4 UUID (RFC 4122) from the secure random source, lower-case, 8-4-4-4-12.
QString uuid();
// Whether two drafts show the user the same thing.
bool sameDraftContent(const Record &a, const Record &b);
// A draft's id, version and user-visible content as the service takes them;
// a mailbox id that is not a number becomes null.
QJsonObject draftFields(const QString &id, const QJsonValue &version, const QString &mailboxId, const QString &to,
                        const QString &cc, const QString &bcc, const std::optional<qint64> &replyToId,
                        const QString &subject, const QString &body, const QString &html);
