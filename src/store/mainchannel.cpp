#include "mainchannel.h"

#include "mailstore.h"
#include "syncmerge.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>

#include <optional>

namespace {

struct Listener
{
    QPointer<QObject> owner;
    MainChannel::Handler handler;
};

Listener &listener()
{
    static Listener one;
    return one;
}

bool isChannelMethod(const QString &method)
{
    return method == u"removed" || method == u"state";
}

// Only whole numbers name a message; anything else is not a report.
std::optional<qint64> reportedId(const QJsonObject &arguments)
{
    const QJsonValue id = arguments.value(u"id");
    if (!id.isDouble())
        return std::nullopt;
    const double number = id.toDouble();
    const qint64 whole = id.toInteger();
    if (double(whole) != number)
        return std::nullopt;
    return whole;
}

void removeId(RecordList &list, qint64 id)
{
    list.removeIf([id](const Record &record) { return record.id() == id; });
}

QCoro::Task<void> saveIgnoringFailure(QPointer<MailStore> store)
{
    if (!store)
        co_return;
    try {
        co_await store->saveCache();
    } catch (...) {
    }
}

// A window's drafts replace the main window's records of the same ids; ids
// the window no longer has (sent, or replaced by a copy) go.
bool applyDrafts(MailStore *store, const QJsonObject &arguments)
{
    // Drafts of another account, or of one being left, are not this store's.
    const QString email = arguments.value(u"email").toString();
    if (store->stopping || store->switching || !store->token || email.isEmpty()
        || email.compare(store->email, Qt::CaseInsensitive) != 0)
        return false;
    const QJsonArray list = arguments.value(u"drafts").toArray();
    for (const QJsonValue &gone : arguments.value(u"gone").toArray())
        if (gone.isString())
            SyncMerge::removeIdText(store->drafts, gone.toString());
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const Record draft(list[i].toObject());
        if (draft.idText().isEmpty())
            continue;
        SyncMerge::removeIdText(store->drafts, draft.idText());
        store->drafts.prepend(draft);
    }
    store->announce();
    saveIgnoringFailure(store);
    return true;
}

bool applyReport(MailStore *store, const QString &method, const QJsonObject &arguments)
{
    if (method == u"drafts")
        return applyDrafts(store, arguments);
    const std::optional<qint64> id = reportedId(arguments);
    if (!id)
        return false;
    if (method == u"removed") {
        removeId(store->messages, *id);
        removeId(store->liveMessages, *id);
        if (store->selectedId == *id)
            store->selectedId.reset();
    } else {
        std::optional<Record> record;
        if (const qsizetype at = indexOfId(store->messages, *id); at >= 0)
            record = store->messages[at];
        else if (const qsizetype live = indexOfId(store->liveMessages, *id); live >= 0)
            record = store->liveMessages[live];
        if (record) {
            for (const QString key : {QStringLiteral("is_read"), QStringLiteral("flagged")})
                if (const QJsonValue value = arguments.value(key); value.isBool())
                    record->set(key, value);
        }
    }
    store->announce();
    saveIgnoringFailure(store);
    return true;
}

} // namespace

namespace MainChannel {

void listen(QObject *owner, Handler handler)
{
    listener() = {owner, std::move(handler)};
}

bool hasListener()
{
    return listener().owner && listener().handler;
}

bool call(const QString &method, const QJsonObject &arguments)
{
    if (!isChannelMethod(method) || !hasListener())
        return false;
    QPointer<QObject> owner = listener().owner;
    // Delivered from the event loop to whoever listens then; a main window
    // gone meanwhile drops it.
    QMetaObject::invokeMethod(
        owner.data(),
        [owner, method, arguments] {
            if (owner && listener().owner == owner && listener().handler)
                listener().handler(method, arguments);
        },
        Qt::QueuedConnection);
    return true;
}

bool deliver(const QString &method, const QJsonObject &arguments)
{
    if (method != u"drafts" || !hasListener())
        return false;
    return listener().handler(method, arguments);
}

} // namespace MainChannel

void listenToMessageWindows(MailStore *store)
{
    QPointer<MailStore> target(store);
    MainChannel::listen(store, [target](const QString &method, const QJsonObject &arguments) {
        return target && applyReport(target, method, arguments);
    });
}
