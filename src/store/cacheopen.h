#pragma once

#include "cachecipher.h"

#include <QString>

// Opening the sealed cache file at start-up in one pass: the file is read
// and decrypted piece by piece on one thread while the records are read on
// the caller's as they arrive, so a start costs about the longer of the two,
// not their sum. Nothing read is used before the tag proves the file whole
// and ours.
struct CacheFileOpen
{
    enum class Outcome { Opened, Unreadable, TooShort, NotOpened };
    Outcome outcome = Outcome::Unreadable;
    qsizetype size = 0; // of the file
    CacheLists lists;   // when opened
};

CacheFileOpen openCacheFile(const QString &path, const QByteArray &key, const MessageIndex &indexMessage = {});
