// Moves of messages of the recent list (archive, delete, move, inbox), their
// undo, the folders to move to and the provider reconnection.
#include "messageactions.h"

#include "errors.h"
#include "browser.h"
#include "mailboxapi.h"
#include "mailstore.h"
#include "neverresume.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace MailboxApi {

namespace {

QString notReachedText()
{
    return QCoreApplication::translate("Errors", "Could not reach Pellmora. Try again.");
}
QString undoFailedText()
{
    return QCoreApplication::translate("MessageActions",
                                       "Could not undo. The message is in the folder you moved it to.");
}
QString removeAndAddText()
{
    return QCoreApplication::translate("MessageActions", "Remove and add this account again to refresh its access.");
}
QString noBrowserText()
{
    return QCoreApplication::translate("MessageActions", "Could not open your browser. Try again.");
}

// Callers pass the bare action and the slashes are added here: id 42 with "undo" gives
// "/api/native/messages/42/undo/".
QString messagePath(qint64 id, QLatin1StringView action)
{
    return QStringLiteral("/api/native/messages/") + QString::number(id) + u'/' + action + u'/';
}

// An id as the service writes it into a path: integral numbers without a fraction.
QString idPathText(const QJsonValue &id)
{
    // A text id is percent-encoded so that a slash or question mark in it stays inside its one
    // path segment.
    if (id.isString())
        return QString::fromUtf8(QUrl::toPercentEncoding(id.toString()));
    return QString::number(id.toInteger());
}

QUrl providerStartUrl(const MailStore &store, const QString &provider, const QString &address)
{
    return store.url(QStringLiteral("/api/native/oauth/") + provider + QStringLiteral("/start/"),
                     {{QStringLiteral("login_hint"), address}});
}

// Marks a mailbox of the list as lacking manage rights; the error names it,
// or stands in for it when the list does not hold it.
ReconnectNeeded markNotModifiable(MailStore &store, const QJsonValue &mailboxId, const Record &standIn)
{
    // Nothing writes the changed record back to store.mailboxes, so this relies on copies of a
    // Record sharing their data. Announcing the change is left to the caller.
    if (std::optional<Record> mailbox = mailboxById(store, mailboxId)) {
        mailbox->set(QStringLiteral("can_modify"), false);
        return ReconnectNeeded(*mailbox);
    }
    return ReconnectNeeded(standIn);
}

// The message that follows the removed one: the one now at its position in
// the visible list, or the new last one; none when nothing is left.
std::optional<qint64> nextSelection(RecordList visible, const Record &removed)
{
    // The list is taken by value, so removing from it leaves the caller's alone. With A, B, C
    // listed, removing B gives position 1 and selects C; removing C gives position 2, capped to 1,
    // and selects B. A message that is not in the list leaves position at 0, which selects the
    // first one.
    qsizetype position = 0;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        if (visible[i].isSame(removed)) {
            position = i;
            visible.removeAt(i);
            break;
        }
    }
    if (visible.isEmpty())
        return std::nullopt;
    return visible[std::min(position, visible.size() - 1)].id();
}

} // namespace

std::optional<Record> mailboxById(const MailStore &store, const QJsonValue &id)
{
    const qsizetype at = indexOfId(store.mailboxes, id);
    if (at < 0)
        return std::nullopt;
    return store.mailboxes[at];
}

// Takes the message out and announces that before the request, then either keeps the change and
// writes the cache or puts the message back and rethrows. An id that is not in the recent list
// ends here without a request, with the same empty answer as a move that cannot be undone.
QCoro::Task<std::optional<Record>> messageAction(MailStore *store, qint64 id, QString action,
                                                 std::optional<QString> folder)
{
    // The store can be destroyed while a request or cache write is out, so a StopIfGone on this
    // pointer comes after each co_await before the store is used again.
    QPointer<MailStore> self(store);
    const qsizetype at = indexOfId(store->messages, id);
    if (at < 0)
        co_return std::nullopt;
    // Kept past the removal: it finds the next selection, goes back into the list on failure and
    // is the undo token on success.
    const Record message = store->messages[at];
    // The position in the visible list only matters for the selection.
    const bool wasSelected = store->selectedId == id;
    // Has to be read before removeAt, because nextSelection looks for the removed message's
    // position in it.
    const RecordList visibleBefore = wasSelected ? store->visible() : RecordList();
    store->messages.removeAt(at);
    if (wasSelected)
        store->selectedId = nextSelection(visibleBefore, message);
    store->announce();

    QJsonObject body{{QStringLiteral("action"), action}};
    if (folder)
        body.insert(QStringLiteral("folder"), *folder);
    bool undoable = false;
    // A catch block cannot co_await, so the error is stored here and rethrown once the store is
    // known to be alive and the list is restored.
    std::exception_ptr failure;
    try {
        const HttpAnswer answer = co_await store->http->request(
            "POST", store->url(messagePath(id, QLatin1StringView("action"))), store->headers(), body, Call::MessageAction);
        co_await StopIfGone{self};
        // Here 409 means the mailbox lacks manage rights. A body that does not decode becomes an
        // empty object, so the refusal then names no mailbox.
        if (answer.status == 409) {
            const QJsonObject refusal = decodeAnswerObject(answer).value_or(QJsonObject());
            throw markNotModifiable(*store, refusal.value(u"mailbox_id"), Record(refusal));
        }
        // Only a JSON true counts; a missing "undo" or another type means there is no token.
        undoable = json(answer).value(u"undo") == QJsonValue(true);
    } catch (const AccountError &) {
        failure = std::current_exception();
    } catch (const ReconnectNeeded &) {
        failure = std::current_exception();
    } catch (...) {
        // Errors other than the two kinds callers handle are reported as the service not being
        // reached.
        failure = std::make_exception_ptr(AccountError(notReachedText()));
    }
    // Needed again because a request that throws skips the check inside the try.
    co_await StopIfGone{self};
    // The old position is capped since the list may have shrunk meanwhile: position 5 in a list
    // now holding 3 becomes 3, its end.
    if (failure) {
        // Another change may have brought it back meanwhile (a sync).
        if (indexOfId(store->messages, id) < 0)
            store->messages.insert(std::min(at, store->messages.size()), message);
        store->announce();
        std::rethrow_exception(failure);
    }
    // The service has already made the move, so a failed cache write must not turn it into an
    // error.
    try {
        co_await store->saveCache();
    } catch (...) {
    }
    co_await StopIfGone{self};
    co_return undoable ? std::optional<Record>(message) : std::nullopt;
}

// Lists the token again at once, then asks the service; a failure takes the message out again and
// rethrows.
QCoro::Task<void> undoMove(MailStore *store, Record token)
{
    QPointer<MailStore> self(store);
    const std::optional<qint64> id = token.id();
    if (!id)
        co_return;
    // Looks the message up afresh at each use, since a position found before a co_await may no
    // longer hold after it.
    const auto listed = [&]() -> std::optional<Record> {
        const qsizetype at = indexOfId(store->messages, *id);
        return at < 0 ? std::nullopt : std::optional<Record>(store->messages[at]);
    };
    // A sync may have listed the message already, and appending the token then would show it
    // twice.
    if (!listed()) {
        store->messages.append(token);
        sortNewest(store->messages, u"received_at");
    }
    store->announce();

    const auto takeOut = [&] {
        const qsizetype at = indexOfId(store->messages, *id);
        if (at >= 0)
            store->messages.removeAt(at);
    };
    std::exception_ptr failure;
    try {
        const HttpAnswer answer = co_await store->http->request("POST", store->url(messagePath(*id, QLatin1StringView("undo"))),
                                                                store->headers(), std::nullopt, Call::Undo);
        co_await StopIfGone{self};
        const QJsonValue back = json(answer).value(u"message");
        if (back.isObject()) {
            // If the message left the list while the request was out, the answer's values are
            // dropped and it is not listed again.
            if (std::optional<Record> record = listed()) {
                const QJsonObject values = back.toObject();
                // The record stays this message: an answer naming another id
                // would list that one twice.
                for (auto it = values.begin(); it != values.end(); ++it)
                    if (it.key() != u"id")
                        record->set(it.key(), it.value());
            }
        } else {
            // The service did not say where it put it; the refresh brings it back there.
            takeOut();
            // Not awaited, so the undo finishes without waiting for the refresh.
            auto refresh = store->refreshIfReady();
            Q_UNUSED(refresh);
        }
    } catch (const AccountError &) {
        failure = std::current_exception();
    } catch (...) {
        failure = std::make_exception_ptr(AccountError(undoFailedText()));
    }
    co_await StopIfGone{self};
    if (failure) {
        takeOut();
        store->announce();
        std::rethrow_exception(failure);
    }
    // The first announcement showed only the token; this one brings the answer's values, or the
    // removal.
    store->announce();
    try {
        co_await store->saveCache();
    } catch (...) {
    }
    co_await StopIfGone{self};
}

QCoro::Task<RecordList> mailboxFolders(MailStore *store, QJsonValue mailboxId)
{
    QPointer<MailStore> self(store);
    HttpAnswer answer;
    bool reached = true;
    try {
        answer = co_await store->http->request(
            "GET", store->url(QStringLiteral("/api/native/mailboxes/%1/folders/").arg(idPathText(mailboxId))),
            store->headers(), std::nullopt, Call::MoveFolders);
    } catch (const NetworkFailure &) {
        // Only a NetworkFailure is turned into the "not reached" error, thrown below after the
        // store check; other exceptions pass to the caller as they are.
        reached = false;
    }
    co_await StopIfGone{self};
    if (!reached)
        throw AccountError(notReachedText());
    if (answer.status == 409) {
        const ReconnectNeeded needed =
            markNotModifiable(*store, mailboxId,
                              Record(QJsonObject{{QStringLiteral("address"),
                                                  QCoreApplication::translate("MessageActions", "this account")}}));
        // Announced before the throw, so that views learn of the cleared "can_modify" too.
        store->announce();
        throw needed;
    }
    try {
        co_return rows(json(answer).value(u"folders"));
    } catch (const RowsError &) {
        throw AccountError(QCoreApplication::translate("Errors", "The service sent a list in an unexpected form."));
    }
}

QCoro::Task<void> reconnect(MailStore *store, Record mailbox)
{
    QPointer<MailStore> self(store);
    const QString provider = mailbox.text(u"provider");
    // Sign-in can be started for these two providers only; for others the user is told to remove
    // and add the account.
    if (provider != u"microsoft" && provider != u"google")
        throw AccountError(removeAndAddText());
    const QUrl start = providerStartUrl(*store, provider, mailbox.text(u"address"));
    HttpAnswer answer;
    bool reached = true;
    try {
        answer = co_await store->http->request(
            "POST", start, store->headers(), std::nullopt, Call::ProviderStart);
    } catch (const NetworkFailure &) {
        reached = false;
    }
    co_await StopIfGone{self};
    if (!reached)
        throw AccountError(notReachedText());
    // A missing or non-text "url" gives an empty, invalid QUrl, which ends in the browser error
    // below.
    const QUrl page(json(answer).value(u"url").toString());
    // Only a web page goes to the browser, whatever the answer holds.
    const bool web = page.isValid() && (page.scheme() == u"https" || page.scheme() == u"http");
    if (!web || !openInBrowser(page))
        throw AccountError(noBrowserText());
}

} // namespace MailboxApi
