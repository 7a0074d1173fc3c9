#pragma once

#include "mailstore.h"
#include "records.h"

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

class MailStore;

// The attachment lists of messages, loaded when the reader shows one. Their
// download addresses are short-lived, so a list is used for 9 minutes only.
namespace Attachments {

bool mayHaveAttachments(const Record &message);
// Null when there is no entry.
const MailStore::AttachmentEntry *attachmentsOf(const MailStore &store, const Record &message);
// Loaded less than 9 whole minutes before now.
bool isFresh(const MailStore &store, const Record &message, const QDateTime &now = QDateTime::currentDateTime());
QCoro::Task<void> loadAttachments(MailStore *store, Record message);

} // namespace Attachments

// 1023 B, 2 KB, 1.5 MB.
QString fileSize(qint64 bytes);

enum class FileKind { Image, Pdf, Archive, Table, Other };
FileKind fileKind(const QString &name, const QString &type);
