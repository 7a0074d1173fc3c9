/*
 * Replaces a file through a temporary one that takes over the target's name only after its content
 * was written and flushed, and reads a file whole.
 */
#include "cachefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// The rename is an entry in the folder; without this sync a power loss could undo it.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool replaceFileDurably(const QString &path, const QByteArray &content, const QString &keepOldAs)
{
    return replaceFileDurably(
            path, [&content](QIODevice &file) { return file.write(content) == content.size(); }, keepOldAs);
}

bool replaceFileDurably(const QString &path, const std::function<bool(QIODevice &)> &write, const QString &keepOldAs)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    // QSaveFile writes to a file of its own (unnamed until commit where the
    // system allows), syncs it and renames it over the target on commit.
    QSaveFile file(path);
    // The fallback would write over the target itself, which a crash could leave half written.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Access is narrowed to the owner before any content is written.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || !write(file) || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    // ENOENT means there is no old file to keep, as on a first write.
    if (!keepOldAs.isEmpty()
        && std::rename(QFile::encodeName(path).constData(), QFile::encodeName(keepOldAs).constData()) != 0
        && errno != ENOENT) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    syncFolder(folder);
    return true;
}

std::optional<QByteArray> readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray content = file.readAll();
    // readAll() returns what it got even after an error, so only this check reveals a cut-off
    // read.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return content;
}
