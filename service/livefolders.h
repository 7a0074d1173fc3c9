#pragma once

#include <QJsonObject>
#include <QSqlQuery>
#include <QString>

#include <optional>

// The providers' own folders, as the service simulates its connections to them.
// Live messages are named by a provider folder id and a per-folder "ref", never by
// the service's message ids.
namespace live {

struct Folder
{
    qint64 row = 0;
    qint64 mailboxId = 0;
    QString id;    // as the provider writes it: "[Gmail]/Spam", "Archiv/2025", "Входящие"
    QString name;  // for display
    QString store; // messages.folder of its mail
    QString role;  // "junk", "trash" or ""
};

// Gives a mailbox the folders its provider always has (and one for each folder for
// moving) when they are missing. Cheap when nothing is missing.
void ensureFolders(qint64 mailboxId);
// Adds a provider folder whose mail lives under its own store key; returns it.
Folder addFolder(qint64 mailboxId, const QString &id, const QString &name, const QString &role = {});
// A folder by its provider id, or by the sentinels "__JUNK__" and "__TRASH__".
std::optional<Folder> findFolder(qint64 mailboxId, const QString &idOrSentinel);

// Opaque per-folder references: the same message has another ref in another folder.
QString ref(qint64 messageId, qint64 folderRow);
// The message id inside a ref made by ref() for that folder; -1 when it is not one.
qint64 messageOfRef(const QString &ref, qint64 folderRow);

// Page cursors of live lists: the last record's time and ref.
QString cursor(const QString &receivedAt, qint64 messageId, qint64 folderRow);
struct CursorPosition
{
    QString receivedAt;
    qint64 messageId = 0;
};
std::optional<CursorPosition> readCursor(const QString &cursor, qint64 folderRow);

// Extra columns after mail::messageColumns() that live lists select:
// provider_folders as pf joined on the message's mailbox and store.
QString folderColumns();
// A list record of a live message: no service id and no body (the client fetches
// the body when it opens the message), plus "ref", "folder" and "folder_name".
QJsonObject liveRecord(const QSqlQuery &row);

// Gives a message a new, higher id (as a provider gives a message moved into the
// inbox a new uid), so every device's next refresh picks it up. Caller holds a transaction.
qint64 renumber(qint64 messageId);
// Removes a message for good, with its attachments. Caller holds a transaction.
void expunge(qint64 messageId);

} // namespace live
