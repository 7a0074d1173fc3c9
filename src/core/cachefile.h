#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Plain file steps of the cache, safe to run on a worker thread.

// Replaces the file so that a crash at any moment leaves either the old or
// the new content: write "<file>.tmp", flush and sync it, rename it over the
// file, sync the folder. False on any failure; the old file is then untouched.
bool replaceFileDurably(const QString &path, const QByteArray &content);
// The whole file, or nothing when it cannot be read.
std::optional<QByteArray> readWholeFile(const QString &path);
