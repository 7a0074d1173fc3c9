// Reading a message of the store: finding it, its read and flag state,
// opening it and loading its HTML body.
#include "errors.h"
#include "livefolders.h"
#include "logging.h"
#include "mailboxapi.h"
#include "mailstore.h"
#include "neverresume.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QString stateFailedText()
{
    return QCoreApplication::translate("MessageActions", "Could not update the message. Check your connection.");
}

} // namespace

// Searches the saved list first and the live list second, so a saved record wins when both hold
// the id. Callers such as loadBody() set values on the returned record and announce, without
// putting it back into a list.
std::optional<Record> MailStore::message(qint64 id) const
{
    qsizetype at = indexOfId(messages, id);
    if (at >= 0)
        return messages[at];
    // A live message is found here only while the archive is open; MessageWindows::current() adds
    // the lookup for the other cases.
    if (LiveFolders::inArchive(*this)) {
        at = indexOfId(liveMessages, id);
        if (at >= 0)
            return liveMessages[at];
    }
    return std::nullopt;
}

// Changes the record first and asks the service afterwards, so the screen reacts at once; a failed
// request puts the old values back. An argument without a value leaves that state alone.
QCoro::Task<void> MailStore::setMessageState(qint64 id, std::optional<bool> isRead, std::optional<bool> flagged)
{
    // Live messages (negative ids) change through their own folder requests.
    if (id < 0) {
        QPointer<MailStore> self(this);
        co_await LiveFolders::liveState(this, id, isRead, flagged);
        co_await StopIfGone{self};
        co_return;
    }
    std::optional<Record> record = message(id);
    if (!record)
        co_return;
    QJsonObject change;
    if (isRead)
        change.insert(QStringLiteral("is_read"), *isRead);
    if (flagged)
        change.insert(QStringLiteral("flagged"), *flagged);
    if (change.isEmpty())
        co_return;

    // Old values are read before the record is overwritten; the rollback below has no other source
    // for them.
    QJsonObject before;
    for (auto it = change.begin(); it != change.end(); ++it) {
        before.insert(it.key(), record->value(it.key()));
        record->set(it.key(), it.value());
    }
    announce();

    QPointer<MailStore> self(this);
    // Taken before the request: a different number afterwards means that the profile changed while
    // the answer was on its way.
    const quint64 generation = profileGeneration();
    bool failed = false;
    try {
        const HttpAnswer answer =
            co_await http->request("POST", url(QStringLiteral("/api/native/messages/%1/state/").arg(id)), headers(),
                                   change, Call::MessageState);
        co_await StopIfGone{self};
        // Thrown so that a refusal takes the same way back as a lost connection.
        if (answer.status != 200)
            throw Failure(QStringLiteral("state refused"));
        // The service keeps the change even when the provider did not take it.
        if (MailboxApi::json(answer).value(u"provider").toString() == u"reconnect") {
            const QJsonValue mailboxId = record->value(u"mailbox_id");
            for (Record &mailbox : mailboxes)
                if (mailbox.value(u"id") == mailboxId)
                    mailbox.set(QStringLiteral("can_modify"), false);
            announce();
        }
    } catch (...) {
        // C++ allows no co_await in a handler, so the failure is only noted here and handled after
        // the block.
        failed = true;
    }
    co_await StopIfGone{self};
    // The record and the message are the previous account's: nothing to put back or say.
    if (profileGeneration() != generation)
        co_return;
    if (failed) {
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (it.value().isUndefined())
                record->remove(it.key());
            else
                record->set(it.key(), it.value());
        }
        status = stateFailedText();
        announce();
        co_return;
    }
    // The service already has the change, so a failed cache write is ignored and does not undo it.
    try {
        co_await saveCache();
    } catch (...) {
    }
    co_await StopIfGone{self};
}

QCoro::Task<void> MailStore::openMessage(qint64 id)
{
    // Live messages open through their own folder requests.
    if (id < 0) {
        QPointer<MailStore> self(this);
        co_await LiveFolders::openLiveMessage(this, id);
        co_await StopIfGone{self};
        co_return;
    }
    // Runs before the lookup, so the id is chosen even when the store holds no such message.
    choose(id);
    const std::optional<Record> record = message(id);
    if (!record)
        co_return;
    if (isUnread(*record) && !record->isTrue(u"archived")) {
        // The task is not awaited: the body starts loading while the read mark is still on its
        // way, and setMessageState() undoes the mark itself if that fails.
        auto marking = setMessageState(id, true, std::nullopt);
        Q_UNUSED(marking);
    }
    if (record->isTrue(u"has_html") && !record->has(u"html")) {
        QPointer<MailStore> self(this);
        co_await loadBody(id);
        co_await StopIfGone{self};
    }
}

QCoro::Task<void> MailStore::loadBody(qint64 id)
{
    // A second call for the same id returns at once and does not wait for the first;
    // windowArgument() polls isLoadingBody() for that reason.
    if (!token || loadingBodies.contains(id))
        co_return;
    loadingBodies.insert(id);
    announce();

    QPointer<MailStore> self(this);
    const quint64 generation = profileGeneration();
    bool loaded = false;
    try {
        const HttpAnswer answer = co_await http->request(
            "GET", url(QStringLiteral("/api/native/messages/%1/").arg(id)), headers(), std::nullopt, Call::MessageBody);
        co_await StopIfGone{self};
        // After a profile change the same id may name another account's record.
        if (answer.status == 200 && profileGeneration() == generation) {
            const QJsonValue html = MailboxApi::json(answer).value(u"message").toObject().value(u"html");
            // Looked up again after the wait, because the lists may have been replaced meanwhile.
            if (std::optional<Record> record = message(id)) {
                record->set(QStringLiteral("html"), html.isString() ? html.toString() : QString());
                loaded = true;
                qCDebug(lcBody) << "message" << id << "body:" << (html.isString() ? html.toString().size() : 0)
                                << "characters of HTML";
            }
        } else {
            if (profileGeneration() == generation)
                qCDebug(lcBody) << "message" << id << "body not taken: status" << answer.status;
            else
                qCDebug(lcBody) << "message" << id << "body not taken: the profile changed meanwhile";
        }
    } catch (...) {
        // The record keeps no body; the next opening tries again.
        qCDebug(lcBody) << "message" << id << "body not loaded:" << Logging::failureKind(std::current_exception());
    }
    co_await StopIfGone{self};
    if (loaded) {
        try {
            co_await saveCache();
        } catch (...) {
        }
        co_await StopIfGone{self};
    }
    // Reached after success, refusal and exception alike; an id left in the set would make later
    // calls return at the top without a request.
    loadingBodies.remove(id);
    announce();
}
