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

// A sender's file name as it is shown, cleaned as the service cleans the names
// of downloads: at most 255 characters, without path separators, quotes,
// control or format characters (the direction overrides that disguise an
// extension), without leading dots, and "attachment" when nothing is left.
QString shownFileName(const QString &name);

enum class FileKind { Image, Pdf, Archive, Table, Other };
// By the name's extension only: the declared type is the sender's claim.
FileKind fileKind(const QString &name);
