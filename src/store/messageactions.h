#pragma once

#include "records.h"

#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class MailStore;

// Moves of messages of the recent list, with their undo, and the provider
// reconnection. Changes are optimistic: the list changes and is announced
// before the request goes out, and a failure puts it back.
namespace MailboxApi {

// The undo token (the removed record) when the move can be taken back.
// Throws AccountError or ReconnectNeeded.
QCoro::Task<std::optional<Record>> messageAction(MailStore *store, qint64 id, QString action,
                                                 std::optional<QString> folder = std::nullopt);
// Throws AccountError.
QCoro::Task<void> undoMove(MailStore *store, Record token);
std::optional<Record> mailboxById(const MailStore &store, const QJsonValue &id);
// The folders to move to; throws ReconnectNeeded or AccountError.
QCoro::Task<RecordList> mailboxFolders(MailStore *store, QJsonValue mailboxId);
// Opens the provider's sign-in in the browser; throws AccountError.
QCoro::Task<void> reconnect(MailStore *store, Record mailbox);

} // namespace MailboxApi
