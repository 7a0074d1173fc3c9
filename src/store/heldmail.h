#pragma once

#include "draftsaver.h"
#include "mailstore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A message held on the device through its undo delay (it has files, which
// a schedule on the service cannot carry), sealed with the profile's cache
// key in a file of its own, so that a crash or a kill during the delay
// neither loses it nor sends it twice: the next start reads it back.
struct HeldMail
{
    QString draftId;
    qint64 version = 0;
    QDateTime due;
    QString email; // the account that sends it
    QString server;
    QString title; // of the compose screen it came from
    DraftContent content;
    QList<MailStore::Attachment> attachments;
};

// Plain steps on the held files, safe to run on a worker with copied inputs.
namespace HeldMailFiles {

// The folder of a profile's held messages in the store's data directory.
QString folder(const QString &dataDirectory, bool production);
// A new file name in `folder` (nothing is written).
QString newPath(const QString &folder);
// Seals `mail` into `path`, replacing it durably; false on any failure.
bool write(const QString &path, const QByteArray &key, const HeldMail &mail);
// What a file holds; nothing when it does not open with `key` or is not one of these.
std::optional<HeldMail> read(const QString &path, const QByteArray &key);
// The held files of `folder`, oldest first.
QStringList list(const QString &folder);
// Removes every held file of a profile (its saved mail goes).
void removeAll(const QString &dataDirectory, bool production);

} // namespace HeldMailFiles
