/*
 * Turns the service's JSON answers into records, texts and paging state for the live views. Browse
 * answers pass through liveJson, which picks out a request to reconnect before the general
 * decoding. Search results become live items with ids from a counter the caller owns, and are then
 * sorted into the list. These helpers work on the lists and counters handed to them.
 */
#include "liveanswers.h"

#include "errors.h"
#include "listcontent.h"
#include "mailboxapi.h"
#include "serviceclient.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <cmath>

namespace LiveFolders {

QJsonObject liveJson(RecordList &mailboxes, const HttpAnswer &answer, const QJsonValue &mailboxId)
{
    if (answer.status == 409) {
        const std::optional<QJsonObject> refusal = decodeAnswerObject(answer);
        // Needs the JSON value true itself; a text or number there falls through to the general
        // decoding.
        if (refusal && refusal->value(u"reconnect") == QJsonValue(true)) {
            for (Record &mailbox : mailboxes) {
                if (mailbox.value(u"id") == mailboxId) {
                    mailbox.set(QStringLiteral("can_modify"), false);
                    throw ReconnectNeeded(mailbox);
                }
            }
            throw ReconnectNeeded(Record(*refusal));
        }
    }
    return MailboxApi::json(answer);
}

Record newLiveItem(qint64 &idCounter, const QJsonObject &source)
{
    Record item(source);
    // Replaces any id the service sent. A counter at -4 gives -5 and stays there for the next
    // item.
    item.set(QStringLiteral("id"), --idCounter);
    item.set(QStringLiteral("live"), true);
    return item;
}

QList<QJsonObject> objectsOf(const QJsonValue &list)
{
    QList<QJsonObject> out;
    const QJsonArray array = list.toArray();
    out.reserve(array.size());
    for (const QJsonValue &element : array)
        if (element.isObject())
            out.append(element.toObject());
    return out;
}

QString asText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Below 9.0e15, under 2^53, a double holds whole numbers exactly, so 42.0 becomes "42".
        // Other numbers get 17 digits, enough to read the same double back.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', 17);
    }
    return QString();
}

std::optional<QJsonObject> nextPages(const QJsonValue &next)
{
    // An empty object counts as the end, just like a missing one.
    if (!next.isObject() || next.toObject().isEmpty())
        return std::nullopt;
    return next.toObject();
}

void mergeSearchResults(RecordList &list, qint64 &idCounter, const QJsonValue &results)
{
    for (const QJsonObject &found : objectsOf(results)) {
        Record item = newLiveItem(idCounter, found);
        // folderOf looks for the folder under this key when the item is opened or changed.
        item.set(QStringLiteral("folder_id"), found.value(u"folder"));
        list.append(item);
    }
    // Sorts the whole list, since a later page may hold messages newer than some already listed.
    sortNewest(list, u"received_at");
}

QString combinedFailureText(const QString &name, int count)
{
    return QCoreApplication::translate("LiveFolders", "The %1 of %n account(s) could not be read.", nullptr, count)
        .arg(viewTitle(name));
}

QString searchFailureText(int count)
{
    return QCoreApplication::translate("LiveFolders", "%n account(s) could not be searched.", nullptr, count);
}

} // namespace LiveFolders
