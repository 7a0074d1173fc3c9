#include "syncmerge.h"

#include <QHash>
#include <QSet>

namespace SyncMerge {

void keepLoadedBodies(const RecordList &current, RecordList &fetched)
{
    QHash<QString, QString> bodies;
    for (const Record &message : current) {
        const QJsonValue html = message.value(u"html");
        if (html.isString())
            bodies.insert(message.idText(), html.toString());
    }
    if (bodies.isEmpty())
        return;
    for (Record &message : fetched) {
        if (!message.isTrue(u"has_html"))
            continue;
        const auto it = bodies.constFind(message.idText());
        if (it != bodies.constEnd())
            message.set(QStringLiteral("html"), *it);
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
    QSet<QString> known;
    known.reserve(messages.size() + fetched.size());
    for (const Record &message : std::as_const(messages))
        known.insert(message.idText());
    for (const Record &message : fetched) {
        const QString id = message.idText();
        if (known.contains(id))
            continue;
        known.insert(id);
        messages.append(message);
    }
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
