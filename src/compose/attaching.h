#pragma once

#include "mailstore.h"

#include <QList>
#include <QString>
#include <QStringList>

// The rules for files added to a message: at most 10, at most 20 MB
// together, and the media type taken from the name.

inline constexpr int kMaxAttachments = 10;
inline constexpr qint64 kMaxAttachmentBytes = 20 * 1024 * 1024;

// The media type of a file by the lower-cased text after the last "." of its
// name; "application/octet-stream" for any other extension or none.
QString mediaTypeFor(QStringView fileName);

// One file as the picker gives it: where it is and the size it reports
// (0 or less when it reports none).
struct PickedFile
{
    QString path;
    qint64 reportedSize = 0;
};
QList<PickedFile> pickedFiles(const QStringList &paths);

// What adding picked files to the present ones gave: the files added, in
// the order picked, and the error text to show (empty when none). A file
// over the total is skipped and the next one still tried; the eleventh file
// or one that cannot be read ends the loop.
struct AttachResult
{
    QList<MailStore::Attachment> added;
    QString error;
};
AttachResult attachFiles(const QList<MailStore::Attachment> &present, const QList<PickedFile> &files);

qint64 totalBytes(const QList<MailStore::Attachment> &attachments);
