#include "syncmerge.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace SyncMerge {

namespace {

// Keys the client adds after asking the service about a message (body,
// summary, translation) or after the reader's choices for it (pictures,
// colours); the service's list never holds them.
const QStringList &clientResultKeys()
{
    static const QStringList keys = {
        QStringLiteral("summarizing"),         QStringLiteral("summary"),
        QStringLiteral("summary_error"),       QStringLiteral("translated_summary"),
        QStringLiteral("translating"),         QStringLiteral("translation"),
        QStringLiteral("translation_error"),   QStringLiteral("translation_html"),
        QStringLiteral("translation_language"), QStringLiteral("translation_subject"),
        QStringLiteral("translation_text"),    QStringLiteral("show_translation"),
        QStringLiteral("load_pictures"),       QStringLiteral("original_colours"),
    };
    return keys;
}

// What a summary or translation was made from.
bool sameContent(const Record &a, const Record &b)
{
    for (QStringView key : {u"subject", u"body", u"sender", u"has_html"})
        if (a.value(key) != b.value(key))
            return false;
    return true;
}

// Whether the record holds anything the client added; records read from
// bytes answer from their names alone.
bool holdsClientResults(const Record &message)
{
    if (message.source() && !message.isBuilt()) {
        if (message.bytesMayHave(u"html"))
            return true;
        for (const QString &key : clientResultKeys())
            if (message.bytesMayHave(key))
                return true;
        return false;
    }
    const QJsonObject &json = message.json();
    if (json.contains(u"html"))
        return true;
    for (const QString &key : clientResultKeys())
        if (json.contains(key))
            return true;
    return false;
}

} // namespace

void keepClientResults(const RecordList &current, RecordList &fetched)
{
    QHash<QString, Record> byId;
    for (const Record &message : current)
        if (holdsClientResults(message))
            byId.insert(message.idText(), message);
    if (byId.isEmpty())
        return;
    for (Record &message : fetched) {
        const auto it = byId.constFind(message.idText());
        if (it == byId.constEnd() || it->isSame(message) || !sameContent(*it, message))
            continue;
        const QJsonValue html = it->value(u"html");
        if (html.isString() && message.isTrue(u"has_html"))
            message.set(QStringLiteral("html"), html);
        for (const QString &key : clientResultKeys()) {
            const QJsonValue value = it->value(key);
            if (!value.isUndefined() && !value.isNull())
                message.set(key, value);
        }
    }
}

RecordList newMessages(const RecordList &current, const RecordList &fetched)
{
    RecordList fresh;
    if (current.isEmpty())
        return fresh;
    QSet<QString> known;
    known.reserve(current.size());
    for (const Record &message : current)
        known.insert(message.idText());
    for (const Record &message : fetched)
        if (!known.contains(message.idText()))
            fresh.append(message);
    return fresh;
}

RecordList unsyncedDrafts(const RecordList &drafts)
{
    RecordList unsynced;
    for (const Record &draft : drafts)
        if (draft.isTrue(u"local"))
            unsynced.append(draft);
    return unsynced;
}

void keepUnsyncedInFront(RecordList &drafts, const RecordList &unsynced)
{
    for (const Record &draft : unsynced) {
        removeIdText(drafts, draft.idText());
        drafts.prepend(draft);
    }
}

void mergeNewMessages(RecordList &messages, const RecordList &fetched)
{
    // Integer ids as numbers: hashing 50,000 texts on every refresh stalled it.
    QSet<qint64> numbers;
    QSet<QString> texts;
    numbers.reserve(messages.size() + fetched.size());
    // Ids still match as their texts do: a text that spells an integer is that integer.
    const auto isNew = [&](const Record &message) {
        std::optional<qint64> number = message.id();
        QString text;
        if (!number) {
            text = message.idText();
            bool ok = false;
            const qint64 value = text.toLongLong(&ok);
            if (ok && QString::number(value) == text)
                number = value;
        }
        if (number) {
            if (numbers.contains(*number))
                return false;
            numbers.insert(*number);
            return true;
        }
        if (texts.contains(text))
            return false;
        texts.insert(text);
        return true;
    };
    for (const Record &message : std::as_const(messages))
        isNew(message);
    for (const Record &message : fetched)
        if (isNew(message))
            messages.append(message);
    sortNewest(messages, u"received_at");
}

qsizetype indexOfIdText(const RecordList &list, const QString &id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].idText() == id)
            return i;
    return -1;
}

void removeIdText(RecordList &list, const QString &id)
{
    list.removeIf([&id](const Record &record) { return record.idText() == id; });
}

} // namespace SyncMerge
