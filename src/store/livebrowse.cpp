// One provider folder read live: the folder lists of the sidebar, pages,
// opening an item, and its read, flag and move requests.
#include "livebrowse.h"

#include "errors.h"
#include "livefolders.h"
#include "mailstore.h"
#include "neverresume.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace LiveFolders {

namespace {

QString pageFailedText()
{
    return QCoreApplication::translate("LiveFolders", "Could not load this folder. Try again.");
}
QString stateFailedText()
{
    return QCoreApplication::translate("LiveFolders", "Could not update the message.");
}
QString notReachedText()
{
    return QCoreApplication::translate("Errors", "Could not reach Pellmora. Try again.");
}

// The provider folder that holds an item: its own, or the open folder's.
QString folderOf(const MailStore &store, const Record &item)
{
    // Search results can come from different folders and carry their own. Items from loadPage get
    // no folder_id here, so they normally use the open folder. That fallback reads the store as it
    // is now, so call this before waiting on a request.
    if (item.has(u"folder_id"))
        return asText(item.value(u"folder_id"));
    return store.liveFolder ? asText(store.liveFolder->value(u"id")) : QString();
}

// A failure as the live view shows it; other failures get the fixed text.
QString loadFailureText(const std::exception_ptr &failure, const QString &fixed)
{
    // Rethrowing is how the type behind an exception_ptr can be told apart. The two named types
    // bring a text of their own.
    try {
        std::rethrow_exception(failure);
    } catch (const AccountError &e) {
        return e.message();
    } catch (const ReconnectNeeded &e) {
        return e.message();
    } catch (...) {
        return fixed;
    }
}

// Loads one page of the open folder and appends it: the first page when liveNext is empty,
// otherwise the page it names. The caller must make sure that liveFolder is set and that no page
// is already loading.
QCoro::Task<void> loadPage(MailStore *store)
{
    // The store can be destroyed while a request is waiting, which empties this pointer.
    // StopIfGone is therefore awaited after a wait before the raw pointer is used again.
    QPointer<MailStore> self(store);
    // A copy, because the user may open another folder during the wait. isCurrent later compares
    // it with the store to tell whether this page is still wanted.
    const Record descriptor = *store->liveFolder;
    const QJsonValue mailboxId = descriptor.value(u"mailbox_id");
    store->liveLoading = true;
    store->announce();

    QueryItems query{{QStringLiteral("folder"), asText(descriptor.value(u"id"))}};
    if (!store->liveNext.isEmpty())
        query.append({QStringLiteral("page"), store->liveNext});
    std::exception_ptr failure;
    QJsonObject page;
    const QUrl url = browseUrl(*store, mailboxId, QStringLiteral("messages/"), query);
    try {
        const HttpAnswer answer = co_await store->http->request("GET", url, store->headers(), std::nullopt, Call::LivePage);
        co_await StopIfGone{self};
        // Runs before the isCurrent test, so a refusal still marks the mailbox even if its view
        // has been left.
        page = liveJson(store->mailboxes, answer, mailboxId);
    } catch (...) {
        // Kept for later because co_await is not allowed inside a catch block.
        failure = std::current_exception();
    }
    co_await StopIfGone{self};
    // Another view took over; it owns the loading flag now.
    if (!isCurrent(*store, descriptor))
        co_return;
    if (failure) {
        // The messages and liveNext stay as they were, so the same page can be requested again.
        store->liveError = loadFailureText(failure, pageFailedText());
    } else {
        for (const QJsonObject &message : objectsOf(page.value(u"messages"))) {
            Record item = newLiveItem(store->liveIdCounter, message);
            // liveAction and openLiveMessage read the mailbox from the item, not from the open
            // folder.
            item.set(QStringLiteral("mailbox_id"), mailboxId);
            item.set(QStringLiteral("address"), descriptor.value(u"address"));
            store->liveMessages.append(item);
        }
        // A missing cursor becomes "", which makes loadMoreLive stop asking for more.
        store->liveNext = asText(page.value(u"next"));
        store->liveError.clear();
    }
    store->liveLoading = false;
    store->announce();
}

} // namespace

QUrl browseUrl(const MailStore &store, const QJsonValue &mailboxId, const QString &path, const QueryItems &query)
{
    // Encoding keeps the id within one path segment. Mailbox 7 with the path "messages/" gives
    // /api/native/mailboxes/7/browse/messages/.
    return store.url(QStringLiteral("/api/native/mailboxes/") + QString::fromUtf8(QUrl::toPercentEncoding(asText(mailboxId)))
                         + QStringLiteral("/browse/") + path,
                     query);
}

// Neither announces nor loads; the caller does both afterwards, as openLiveFolder does.
// liveIdCounter is not reset, so items of the new view do not reuse ids from the old one.
void resetLiveView(MailStore &store, const QString &viewName, Record descriptor)
{
    store.view = viewName;
    store.liveFolder = std::move(descriptor);
    store.liveMessages = RecordList();
    store.liveNext.clear();
    store.liveError.clear();
    store.selectedId.reset();
    // The newest choice wins: a page still loading for the view left behind
    // is dropped when it arrives, so this view may load its own at once.
    store.liveLoading = false;
}

// Shows or hides a mailbox's folders and fetches the list the first time it is needed. The mailbox
// is taken by value because the coroutine can outlive the caller's own record.
QCoro::Task<void> toggleFolders(MailStore *store, Record mailbox)
{
    QPointer<MailStore> self(store);
    const std::optional<qint64> id = mailbox.integer(u"id");
    if (!id)
        co_return;
    // remove reports whether the folders were shown; if so, this call was the one to hide them.
    if (store->shownFolders.remove(*id)) {
        store->announce();
        co_return;
    }
    store->shownFolders.insert(*id);
    // Hiding and showing again during a request must not start a second one. The list appears when
    // the first answer arrives.
    if (store->folderLists.contains(*id) || store->loadingFolders.contains(*id)) {
        store->announce();
        co_return;
    }
    store->loadingFolders.insert(*id);
    store->announce();
    const QUrl url = browseUrl(*store, mailbox.value(u"id"), QString());
    // Taken before the wait. A different number afterwards means the profile or account changed
    // and the answer must not be stored.
    const quint64 generation = store->profileGeneration();
    try {
        const HttpAnswer answer =
            co_await store->http->request("GET", url, store->headers(), std::nullopt, Call::LiveFolderList);
        co_await StopIfGone{self};
        // The lists belong to another profile or account now.
        if (store->profileGeneration() != generation)
            co_return;
        store->folderLists.insert(*id, rows(liveJson(store->mailboxes, answer, mailbox.value(u"id")).value(u"folders")));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // Tests self directly, since StopIfGone cannot be awaited in a catch block. Hiding the
        // folders again lets the next toggle retry, because no list was stored.
        if (self && store->profileGeneration() == generation) {
            store->shownFolders.remove(*id);
            store->status =
                loadFailureText(failure, QCoreApplication::translate("LiveFolders", "Could not load folders for %1.")
                                             .arg(mailbox.text(u"address")));
        }
    }
    co_await StopIfGone{self};
    if (store->profileGeneration() != generation)
        co_return;
    // Reached after success and failure alike, or the mailbox would count as loading for good and
    // the check above would block a retry. A changed profile returns earlier and leaves the new
    // state alone.
    store->loadingFolders.remove(*id);
    store->announce();
}

QCoro::Task<void> openLiveFolder(MailStore *store, Record mailbox, Record folder)
{
    QPointer<MailStore> self(store);
    // Keeps just what later requests and the title need, including the mailbox, since the folder
    // alone does not say whose it is.
    const Record descriptor(QJsonObject{{QStringLiteral("mailbox_id"), mailbox.value(u"id")},
                                        {QStringLiteral("address"), mailbox.value(u"address")},
                                        {QStringLiteral("id"), folder.value(u"id")},
                                        {QStringLiteral("name"), folder.value(u"name")}});
    // Mailbox 7 and folder 12 give the view name "live:7:12".
    resetLiveView(*store, QStringLiteral("live:") + asText(mailbox.value(u"id")) + u':' + asText(folder.value(u"id")),
                  descriptor);
    store->announce();
    co_await loadMoreLive(store, true);
    co_await StopIfGone{self};
}

// Picks the loader for the kind of live view that is open. `first` asks for the start of a view;
// without it, the archive and single folders go on only while liveNext holds a cursor.
QCoro::Task<void> loadMoreLive(MailStore *store, bool first)
{
    QPointer<MailStore> self(store);
    if (!store->liveFolder)
        co_return;
    // The search, like combined Junk and Trash below, loads here just for `first`; a later call
    // does nothing for them.
    if (inSearchEverywhere(*store)) {
        if (first)
            co_await searchEverywhere(store);
    } else if (inArchive(*store)) {
        if (first || !store->liveNext.isEmpty())
            co_await loadArchive(store);
    } else if (inCombinedJunk(*store) || inCombinedTrash(*store)) {
        if (first)
            co_await reloadCombined(store);
    } else if (!store->liveFolder->isTrue(u"all") && !store->liveLoading
               && (first || !store->liveNext.isEmpty())) {
        // The liveLoading test above keeps a second call from fetching the same page and appending
        // its messages twice.
        co_await loadPage(store);
    }
    co_await StopIfGone{self};
}

// Sends one change to the service and leaves the item itself alone. Failures leave as exceptions,
// so liveState and liveMove, which change the list beforehand, must catch them and undo their
// change.
QCoro::Task<void> liveAction(MailStore *store, Record item, QString action)
{
    QPointer<MailStore> self(store);
    if (!store->liveFolder)
        co_return;
    const QJsonValue mailboxId = item.value(u"mailbox_id");
    // Built before the wait because folderOf may read the open folder, which can change in the
    // meantime.
    const QJsonObject body{{QStringLiteral("folder"), folderOf(*store, item)},
                           {QStringLiteral("ref"), asText(item.value(u"ref"))},
                           {QStringLiteral("action"), action}};
    const QUrl url = browseUrl(*store, mailboxId, QStringLiteral("action/"));
    const HttpAnswer answer = co_await store->http->request("POST", url, store->headers(), body, Call::LiveAction);
    co_await StopIfGone{self};
    // The returned object is not needed; the call is there to turn a refusal into an exception.
    liveJson(store->mailboxes, answer, mailboxId);
}

QCoro::Task<void> openLiveMessage(MailStore *store, qint64 id)
{
    QPointer<MailStore> self(store);
    // Selects and announces first, so the message opens at once and its body follows when it
    // arrives.
    store->choose(id);
    std::optional<Record> item = live(*store, id);
    // A body means the message was fetched before, so no second request is sent.
    if (!item || !store->liveFolder || item->has(u"body"))
        co_return;
    const QJsonValue mailboxId = item->value(u"mailbox_id");
    const QueryItems query{{QStringLiteral("folder"), folderOf(*store, *item)},
                           {QStringLiteral("ref"), asText(item->value(u"ref"))}};
    const QUrl url = browseUrl(*store, mailboxId, QStringLiteral("message/"), query);
    try {
        const HttpAnswer answer = co_await store->http->request("GET", url, store->headers(), std::nullopt, Call::LiveMessage);
        co_await StopIfGone{self};
        const QJsonValue message = liveJson(store->mailboxes, answer, mailboxId).value(u"message");
        if (message.isObject()) {
            const QJsonObject values = message.toObject();
            const QString html = values.value(u"html").toString();
            // A missing text becomes "", so the key exists and the message counts as fetched. If
            // the answer holds no message object, no body is set and the next opening asks again.
            item->set(QStringLiteral("body"), values.value(u"body").toString());
            item->set(QStringLiteral("html"), html);
            item->set(QStringLiteral("cc"), values.value(u"cc").toString());
            item->set(QStringLiteral("has_html"), !html.isEmpty());
        }
    } catch (...) {
        // Shown as its preview and not fetched again.
        item->set(QStringLiteral("body"), item->value(u"preview").toString());
    }
    co_await StopIfGone{self};
    store->announce();
    // Needs an explicit false, so an item already read causes no request.
    if (item->isFalse(u"is_read")) {
        co_await liveState(store, id, true, std::nullopt);
        co_await StopIfGone{self};
    }
}

// Shows the new state at once, sends it, and puts the old values back if the service refuses. An
// empty optional leaves that value alone and sends nothing for it.
QCoro::Task<void> liveState(MailStore *store, qint64 id, std::optional<bool> isRead, std::optional<bool> flagged)
{
    QPointer<MailStore> self(store);
    std::optional<Record> item = live(*store, id);
    if (!item)
        co_return;
    // A missing key reads as undefined, which differs from false. restore uses this to remove a
    // key the item did not have before.
    const QJsonValue wasRead = item->value(u"is_read");
    const QJsonValue wasFlagged = item->value(u"flagged");
    if (isRead)
        item->set(QStringLiteral("is_read"), *isRead);
    if (flagged)
        item->set(QStringLiteral("flagged"), *flagged);
    store->announce();
    // Taken before the requests so that a failure arriving after a profile change is dropped.
    const quint64 generation = store->profileGeneration();
    std::optional<QString> failure;
    try {
        if (isRead) {
            co_await liveAction(store, *item, *isRead ? QStringLiteral("read") : QStringLiteral("unread"));
            co_await StopIfGone{self};
        }
        if (flagged) {
            co_await liveAction(store, *item, *flagged ? QStringLiteral("flag") : QStringLiteral("unflag"));
            co_await StopIfGone{self};
        }
    } catch (const ReconnectNeeded &e) {
        failure = e.message();
    } catch (...) {
        failure = stateFailedText();
    }
    co_await StopIfGone{self};
    // After a change of profile, the old values and the error text no longer concern what is on
    // screen.
    if (!failure || store->profileGeneration() != generation)
        co_return;
    const auto restore = [&](const QString &key, const QJsonValue &value) {
        if (value.isUndefined())
            item->remove(key);
        else
            item->set(key, value);
    };
    restore(QStringLiteral("is_read"), wasRead);
    restore(QStringLiteral("flagged"), wasFlagged);
    store->status = *failure;
    store->announce();
}

// Takes the item out of the list before the service has agreed, and puts it back if the request
// fails.
QCoro::Task<void> liveMove(MailStore *store, qint64 id, QString action)
{
    QPointer<MailStore> self(store);
    const std::optional<Record> item = live(*store, id);
    if (!item)
        co_return;
    const Record descriptor = *store->liveFolder;
    // Remembered both to choose the next selection and to return the item to its place.
    const qsizetype at = indexOfId(store->liveMessages, id);
    store->liveMessages.removeAt(at);
    // The selection goes to the item that moves up into the gap, or to the new last one. In A, B,
    // C, removing B at 1 selects C; removing C at 2 selects B, as min(2, 1) is 1.
    if (store->selectedId == id) {
        if (store->liveMessages.isEmpty())
            store->selectedId.reset();
        else
            store->selectedId = store->liveMessages[std::min(at, store->liveMessages.size() - 1)].id();
    }
    store->announce();

    std::exception_ptr failure;
    try {
        co_await liveAction(store, *item, action);
        co_await StopIfGone{self};
        if (action == u"inbox") {
            // Started but not awaited, so the move finishes without waiting for the refresh.
            auto refresh = store->refreshIfReady();
            Q_UNUSED(refresh);
        }
    } catch (const AccountError &) {
        failure = std::current_exception();
    } catch (const ReconnectNeeded &) {
        failure = std::current_exception();
    } catch (...) {
        // Gives any other failure a type and text the caller can show, so just AccountError and
        // ReconnectNeeded are rethrown below.
        failure = std::make_exception_ptr(AccountError(notReachedText()));
    }
    co_await StopIfGone{self};
    // Past this point the item has to return. Its old position is capped at the list's present
    // size, because the list may have shrunk, and the id test keeps it from being inserted twice.
    if (!failure)
        co_return;
    // Only the view it was taken from gets it back.
    if (isCurrent(*store, descriptor) && indexOfId(store->liveMessages, id) < 0)
        store->liveMessages.insert(std::min(at, store->liveMessages.size()), *item);
    store->announce();
    // Unlike liveState, which writes to status, this leaves the message to the caller, so the
    // caller must handle the exception.
    std::rethrow_exception(failure);
}

} // namespace LiveFolders
