#include "mainchannel.h"

#include "drafts.h"
#include "logging.h"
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

// A cache write or an upload started here that fails is left for the next one.
QCoro::Task<void> ignoringFailure(QPointer<MailStore> store, QCoro::Task<void> (MailStore::*step)())
{
    if (!store)
        co_return;
    try {
        co_await (store.data()->*step)();
    } catch (...) {
    }
}

// The content a window typed, in the main window's record: its version and
// service state stay, so its own upload posts what the service expects.
Record mergedDraft(const Record &mine, const Record &typed)
{
    if (!typed.isTrue(u"local")) {
        // The window's upload just stored it; an older service copy never replaces a newer one.
        const bool older = mine.value(u"version").toInteger() > typed.value(u"version").toInteger();
        return older && !mine.isTrue(u"local") ? mine : typed;
    }
    if (sameDraftContent(mine, typed))
        return mine;
    Record merged = mine.copy();
    for (const QString key : {QStringLiteral("mailbox_id"), QStringLiteral("recipient"), QStringLiteral("cc"),
                              QStringLiteral("bcc"), QStringLiteral("reply_to_id"), QStringLiteral("subject"),
                              QStringLiteral("body"), QStringLiteral("html"), QStringLiteral("updated_at")})
        merged.set(key, typed.value(key));
    merged.set(QStringLiteral("local"), true);
    return merged;
}

// A window's save reaches the main window's records of the same ids, or of
// the copies an upload here gave them; ids the window is done with (sent, or
// spent) go. The answer, once the cache holds them, is the main window's
// record of each.
QCoro::Task<std::optional<QJsonObject>> applyDrafts(QPointer<MailStore> store, QJsonObject arguments)
{
    // Drafts of another account, or of one being left, are not this store's.
    const QString email = arguments.value(u"email").toString();
    if (!store || store->stopping || store->switching || !store->token || email.isEmpty()
        || email.compare(store->email, Qt::CaseInsensitive) != 0) {
        qCDebug(lcWindows) << "drafts from a window refused: not this account, or it is being left";
        co_return std::nullopt;
    }
    const QJsonArray list = arguments.value(u"drafts").toArray();
    for (const QJsonValue &gone : arguments.value(u"gone").toArray())
        if (gone.isString())
            SyncMerge::removeIdText(store->drafts, gone.toString());
    bool unsynced = false;
    // Where each handed record lives here; empty for one without an id.
    QStringList ids(list.size());
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const Record typed(list[i].toObject());
        if (typed.idText().isEmpty())
            continue;
        // The window cannot know of a copy made here: its text goes on in the copy.
        const QString id = typed.isTrue(u"local") ? ownDraftId(store->draftCopies, typed.idText()) : typed.idText();
        const qsizetype at = SyncMerge::indexOfIdText(store->drafts, id);
        Record kept = at >= 0 ? mergedDraft(store->drafts[at], typed) : typed.copy();
        if (at < 0 && id != typed.idText()) {
            kept.set(QStringLiteral("id"), id);
            kept.set(QStringLiteral("version"), 0);
        }
        ids[i] = id;
        unsynced = unsynced || kept.isTrue(u"local");
        SyncMerge::removeIdText(store->drafts, id);
        store->drafts.prepend(kept);
    }
    store->announce();
    qCDebug(lcWindows) << "took" << list.size() << "drafts from a window," << arguments.value(u"gone").toArray().size()
                       << "ids it is done with";
    try {
        co_await store->saveCache();
    } catch (...) {
        qCDebug(lcWindows) << "drafts from a window not kept: the cache write failed";
        co_return std::nullopt;
    }
    if (!store)
        co_return std::nullopt;
    // As the window did, each save tries the upload again; a save that asked
    // for it waits for it, so the window sends with the version it brings.
    if (unsynced) {
        if (arguments.value(u"upload").toBool(false)) {
            co_await ignoringFailure(store, &MailStore::uploadDrafts);
            if (!store)
                co_return std::nullopt;
        } else {
            ignoringFailure(store, &MailStore::uploadDrafts);
        }
    }
    QJsonArray answer;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const bool local = list[i].toObject().value(u"local").toBool(false);
        const QString id = ids[i].isEmpty() || !local ? ids[i] : ownDraftId(store->draftCopies, ids[i]);
        const qsizetype at = id.isEmpty() ? -1 : SyncMerge::indexOfIdText(store->drafts, id);
        answer.append(at >= 0 ? store->drafts[at].json() : list[i]);
    }
    co_return QJsonObject{{QStringLiteral("drafts"), answer}};
}

QCoro::Task<std::optional<QJsonObject>> applyReport(QPointer<MailStore> store, QString method, QJsonObject arguments)
{
    if (!store)
        co_return std::nullopt;
    if (method == u"drafts")
        co_return co_await applyDrafts(store, arguments);
    const std::optional<qint64> id = reportedId(arguments);
    if (!id) {
        qCDebug(lcWindows) << "window report without a message id ignored";
        co_return std::nullopt;
    }
    qCDebug(lcWindows).noquote() << "window report" << method << "for message" << *id;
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
    ignoringFailure(store, &MailStore::saveCache);
    co_return QJsonObject();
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

QCoro::Task<std::optional<QJsonObject>> deliver(QString method, QJsonObject arguments)
{
    if (method != u"drafts" || !hasListener())
        co_return std::nullopt;
    // The listener may change while this is out; the copy stays callable.
    const Handler handler = listener().handler;
    co_return co_await handler(method, arguments);
}

} // namespace MainChannel

void listenToMessageWindows(MailStore *store)
{
    QPointer<MailStore> target(store);
    MainChannel::listen(store, [target](const QString &method, const QJsonObject &arguments) {
        return applyReport(target, method, arguments);
    });
}
