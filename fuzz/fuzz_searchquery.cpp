// The search query language: the input bytes are the query (UTF-8, invalid
// sequences replaced). Parsing ends in linear time with normalised,
// non-empty parts, and matching a message never fails.
#include "search.h"

#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const SearchQuery query = SearchQuery::parse(text);
    for (const QStringList *parts : {&query.words, &query.from, &query.to, &query.subject})
        for (const QString &part : *parts)
            if (part.isEmpty() || part != normalizeSearch(part))
                __builtin_trap();
    if (query.isEmpty() != (query == SearchQuery{}))
        __builtin_trap();
    // The message is built from the query itself, so the words can be found.
    QJsonObject message;
    message.insert(QStringLiteral("id"), 1);
    message.insert(QStringLiteral("sender"), text.left(200));
    message.insert(QStringLiteral("recipients"), text.right(200));
    message.insert(QStringLiteral("subject"), text.left(100));
    message.insert(QStringLiteral("body"), text);
    message.insert(QStringLiteral("is_read"), false);
    message.insert(QStringLiteral("has_attachments"), true);
    const Record record(message);
    (void)matchesSearch(record, query);
    return 0;
}
