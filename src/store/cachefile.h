#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

// Plain file steps of the cache, safe to run on a worker thread.

// Replaces the file so that a crash at any moment leaves either the old or
// the new content: write a temporary file under a name no other write uses
// (two running copies never share one), flush and sync it, rename it over
// the file, sync the folder. When keepOldAs is given, the old file is first
// moved to that name, replacing an older copy there. False on any failure;
// the old file is then untouched.
bool replaceFileDurably(const QString &path, const QByteArray &content, const QString &keepOldAs = {});
// The same, with the content written by `write` (false: nothing replaced).
bool replaceFileDurably(const QString &path, const std::function<bool(QIODevice &)> &write,
                        const QString &keepOldAs = {});
// The whole file, or nothing when it cannot be read.
std::optional<QByteArray> readWholeFile(const QString &path);
