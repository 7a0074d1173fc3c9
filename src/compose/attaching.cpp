#include "attaching.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tooManyText()
{
    return QCoreApplication::translate("Compose", "You can attach up to 10 files.");
}
QString tooLargeText()
{
    return QCoreApplication::translate("Compose", "Attachments can be up to 20 MB in total.");
}
QString unreadableText()
{
    return QCoreApplication::translate("Compose", "Could not attach that file.");
}

struct TypeEntry
{
    const char16_t *extension;
    const char16_t *type;
};

constexpr TypeEntry kTypes[] = {
        {u"pdf", u"application/pdf"},
        {u"png", u"image/png"},
        {u"jpg", u"image/jpeg"},
        {u"jpeg", u"image/jpeg"},
        {u"gif", u"image/gif"},
        {u"heic", u"image/heic"},
        {u"webp", u"image/webp"},
        {u"txt", u"text/plain"},
        {u"csv", u"text/csv"},
        {u"html", u"text/html"},
        {u"zip", u"application/zip"},
        {u"doc", u"application/msword"},
        {u"docx", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {u"xls", u"application/vnd.ms-excel"},
        {u"xlsx", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {u"ppt", u"application/vnd.ms-powerpoint"},
        {u"pptx", u"application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {u"mp3", u"audio/mpeg"},
        {u"mp4", u"video/mp4"},
        {u"mov", u"video/quicktime"},
};

// Opens a regular file for reading. A pipe, a device or a folder is refused
// before anything waits on it: opening is non-blocking and the kind is taken
// from the opened file itself, so the path cannot change under the check.
bool openRegular(QFile &file, const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace

QString mediaTypeFor(QStringView fileName)
{
    // Only the last dot counts: "report.old.PDF" gives "PDF", which matches pdf without regard to
    // case. A name ending in a dot gives an empty extension, which matches no entry.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot >= 0) {
        const QStringView extension = fileName.sliced(dot + 1);
        for (const TypeEntry &entry : kTypes)
            if (extension.compare(QStringView(entry.extension), Qt::CaseInsensitive) == 0)
                return QString::fromUtf16(entry.type);
    }
    return QStringLiteral("application/octet-stream");
}

QList<PickedFile> pickedFiles(const QStringList &paths)
{
    QList<PickedFile> files;
    // QFileInfo gives size 0 for a file that does not exist. attachFiles() takes that as no size
    // reported and finds out on opening.
    for (const QString &path : paths)
        files.append({path, QFileInfo(path).size()});
    return files;
}

qint64 totalBytes(const QList<MailStore::Attachment> &attachments)
{
    qint64 total = 0;
    for (const MailStore::Attachment &file : attachments)
        total += file.bytes.size();
    return total;
}

AttachResult attachFiles(const QList<MailStore::Attachment> &present, const QList<PickedFile> &files)
{
    AttachResult result;
    qint64 total = totalBytes(present);
    qsizetype count = present.size();
    for (const PickedFile &picked : files) {
        if (count >= kMaxAttachments) {
            result.error = tooManyText();
            break;
        }
        QFile file;
        // Never more than the room left is read, whatever the file grew to.
        if (!openRegular(file, picked.path)) {
            result.error = unreadableText();
            break;
        }
        const qint64 size = picked.reportedSize > 0 ? picked.reportedSize : file.size();
        if (total + size > kMaxAttachmentBytes) {
            result.error = tooLargeText();
            continue;
        }
        QByteArray bytes = file.read(kMaxAttachmentBytes - total + 1);
        if (file.error() != QFileDevice::NoError) {
            result.error = unreadableText();
            break;
        }
        if (total + bytes.size() > kMaxAttachmentBytes) {
            result.error = tooLargeText();
            continue;
        }
        const QString name = QFileInfo(picked.path).fileName();
        total += bytes.size();
        ++count;
        result.added.append({std::move(bytes), name, mediaTypeFor(name)});
    }
    return result;
}
