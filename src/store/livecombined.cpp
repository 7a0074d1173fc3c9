// The views across all accounts read live: combined Junk and Trash, and the
// archive of the service.
#include "errors.h"
#include "livebrowse.h"
#include "livefolders.h"
#include "mailboxapi.h"
#include "mailstore.h"
#include "neverresume.h"
#include "syncmerge.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>
#include <vector>

namespace LiveFolders {

namespace {

QString archiveFailedText()
{
    return QCoreApplication::translate("LiveFolders", "Could not load the archive. Try again.");
}
QString notReachedText()
{
    return QCoreApplication::translate("Errors", "Could not reach Pellmora. Try again.");
}
// Upper limit on the accounts asked at the same time; further accounts wait in the run's queue
// until a worker is free.
constexpr int kCombinedWorkers = 6;

// The folders the service's recent list ("/messages/") is made of.
bool recentFolder(const QString &folder)
{
    // unarchive uses this to decide whether a returned message belongs in the recent list. A
    // message that went back to another folder is only taken off the live list.
    return folder == u"inbox" || folder == u"sent";
}

// What the workers of one opening share. Each worker holds it through a shared_ptr, so it outlives
// whichever coroutine ends first.
struct CombinedRun
{
    Record descriptor;
    QString sentinel;
    RecordList queue; // taken from the end
    RecordList results;
    // Counts accounts, not messages: one request is made for each account, and each that fails
    // adds one.
    int failures = 0;
};

// Takes accounts off the shared queue one after another until it is empty or the view has changed.
// A failing account is counted and the worker goes on to the next, so one bad account does not
// cost the others their messages.
QCoro::Task<void> combinedWorker(MailStore *store, std::shared_ptr<CombinedRun> run)
{
    QPointer<MailStore> self(store);
    // A view already left asks for nothing more.
    while (!run->queue.isEmpty() && isCurrent(*store, run->descriptor)) {
        // Taken off before the first suspension, so no other worker can pick the same account.
        const Record mailbox = run->queue.takeLast();
        const QJsonValue mailboxId = mailbox.value(u"id");
        const QueryItems query{{QStringLiteral("folder"), run->sentinel}};
        const QUrl url = browseUrl(*store, mailboxId, QStringLiteral("messages/"), query);
        try {
            const HttpAnswer answer =
                co_await store->http->request("GET", url, store->headers(), std::nullopt, Call::CombinedLive);
            co_await StopIfGone{self};
            const QJsonObject page = liveJson(store->mailboxes, answer, mailboxId);
            for (const QJsonObject &message : objectsOf(page.value(u"messages"))) {
                Record item(message);
                // LiveFolders::live() finds only items with this flag. The account id, address and
                // folder go with it because the list mixes accounts and the item's own id is
                // replaced later.
                item.set(QStringLiteral("live"), true);
                item.set(QStringLiteral("mailbox_id"), mailboxId);
                item.set(QStringLiteral("address"), mailbox.value(u"address"));
                item.set(QStringLiteral("folder_id"), page.value(u"folder"));
                run->results.append(item);
            }
        } catch (...) {
            ++run->failures;
        }
        // Repeated after the try block because a failed request skips the check inside it, and the
        // loop condition reads the store.
        co_await StopIfGone{self};
    }
}

// Reads one folder kind from every account into a single list. The results stay in the run until
// all workers have ended, then they are sorted, numbered and shown in one step.
QCoro::Task<void> openCombined(MailStore *store, QString sentinel, QString name)
{
    QPointer<MailStore> self(store);
    auto run = std::make_shared<CombinedRun>();
    // A new record for each opening. When Junk is opened twice in a row, the first run's
    // descriptor is no longer the current one and its results are dropped.
    run->descriptor = Record(QJsonObject{
        {QStringLiteral("id"), sentinel}, {QStringLiteral("name"), name}, {QStringLiteral("all"), true}});
    run->sentinel = sentinel;
    run->queue = store->mailboxes;
    resetLiveView(*store, name, run->descriptor);
    store->liveLoading = true;
    store->announce();

    // QCoro tasks start when they are created, so this loop sets all workers going and the next
    // one only waits for them. With two accounts, two workers take one each and the other four
    // find the queue empty and end.
    std::vector<QCoro::Task<void>> workers;
    workers.reserve(kCombinedWorkers);
    for (int i = 0; i < kCombinedWorkers; ++i)
        workers.push_back(combinedWorker(store, run));
    for (QCoro::Task<void> &worker : workers)
        co_await std::move(worker);
    co_await StopIfGone{self};
    // The loading flag is left alone here, since it now belongs to the view that replaced this
    // one.
    if (!isCurrent(*store, run->descriptor))
        co_return;
    sortNewest(run->results, u"received_at");
    // Numbers the items after sorting: the first three get -1, -2 and -3, and the next view starts
    // at -4. The counter is not set back, so an id from an earlier view cannot point at a new
    // item.
    for (Record &item : run->results)
        item.set(QStringLiteral("id"), --store->liveIdCounter);
    store->liveMessages = run->results;
    // Messages and error can appear together: if one of five accounts fails, the other four
    // accounts' messages are listed beside a text for one failure.
    store->liveError = run->failures == 0 ? QString() : combinedFailureText(name, run->failures);
    store->liveLoading = false;
    store->announce();
}

// Best effort: the counts are already 0 on the device.
QCoro::Task<void> tellJunkSeen(MailStore *store)
{
    try {
        // Nothing after this await touches the store, so no check that it still exists is needed.
        co_await store->http->request("POST", store->url(QStringLiteral("/api/native/junk/seen/")), store->headers(),
                                      std::nullopt, Call::JunkSeen);
    } catch (...) {
    }
}

} // namespace

QCoro::Task<void> openJunk(MailStore *store)
{
    QPointer<MailStore> self(store);
    for (Record &mailbox : store->mailboxes)
        mailbox.set(QStringLiteral("junk_unread"), 0);
    // Not awaited: the task runs on after its handle is dropped, and the view opens without
    // waiting for the answer.
    auto seen = tellJunkSeen(store);
    Q_UNUSED(seen);
    co_await openCombined(store, QStringLiteral("__JUNK__"), QStringLiteral("Junk"));
    co_await StopIfGone{self};
}

QCoro::Task<void> openTrash(MailStore *store)
{
    QPointer<MailStore> self(store);
    co_await openCombined(store, QStringLiteral("__TRASH__"), QStringLiteral("Trash"));
    co_await StopIfGone{self};
}

QCoro::Task<void> reloadCombined(MailStore *store)
{
    QPointer<MailStore> self(store);
    // A load already running is left to finish, so pressing "Try again" repeatedly does not start
    // parallel runs.
    if (!store->liveFolder || store->liveLoading || !(inCombinedJunk(*store) || inCombinedTrash(*store)))
        co_return;
    // Copied first, because openCombined replaces the live folder these are read from.
    const QString sentinel = store->liveFolder->text(u"id");
    const QString name = store->liveFolder->text(u"name");
    co_await openCombined(store, sentinel, name);
    co_await StopIfGone{self};
}

// Leaves the loading flag to loadArchive, which would return at once if it were already raised
// here.
QCoro::Task<void> openArchive(MailStore *store)
{
    QPointer<MailStore> self(store);
    resetLiveView(*store, QStringLiteral("Archive"),
                  Record(QJsonObject{{QStringLiteral("id"), QStringLiteral("__ARCHIVE__")},
                                     {QStringLiteral("name"), QStringLiteral("Archive")},
                                     {QStringLiteral("all"), true}}));
    store->announce();
    co_await loadArchive(store);
    co_await StopIfGone{self};
}

// Loads one archive page and appends it. Without a cursor it asks for the first page, otherwise
// for the one before the cursor. A failure leaves list and cursor as they were, so the next call
// asks for the same page again.
QCoro::Task<void> loadArchive(MailStore *store)
{
    QPointer<MailStore> self(store);
    if (store->liveLoading || !store->liveFolder)
        co_return;
    // Kept across the request, since the store's live folder may be replaced while it runs.
    const Record descriptor = *store->liveFolder;
    store->liveLoading = true;
    store->announce();
    QueryItems query{{QStringLiteral("folder"), QStringLiteral("archive")}};
    if (!store->liveNext.isEmpty())
        query.append({QStringLiteral("before"), store->liveNext});
    QJsonObject page;
    // Only noted in the handlers: co_await is not allowed inside a catch block, and the error must
    // not be shown before the view is known to be current.
    std::optional<QString> failure;
    try {
        const HttpAnswer answer = co_await store->http->request(
            "GET", store->url(QStringLiteral("/api/native/messages/"), query), store->headers(), std::nullopt,
            Call::ArchivePage);
        co_await StopIfGone{self};
        page = MailboxApi::json(answer);
    } catch (const AccountError &e) {
        failure = e.message();
    } catch (...) {
        failure = archiveFailedText();
    }
    co_await StopIfGone{self};
    // Another view took over; it owns the loading flag now.
    if (!isCurrent(*store, descriptor))
        co_return;
    if (failure) {
        store->liveError = *failure;
    } else {
        for (const QJsonObject &message : objectsOf(page.value(u"messages"))) {
            Record item(message);
            // A page that repeats a message already listed does not list it twice.
            if (item.has(u"id") && indexOfId(store->liveMessages, item.value(u"id")) >= 0)
                continue;
            // Archive items keep the service's id instead of getting a negative one, which lets
            // unarchive name them in its request.
            item.set(QStringLiteral("archived"), true);
            store->liveMessages.append(item);
        }
        store->liveNext = asText(page.value(u"next_before"));
        store->liveError.clear();
    }
    store->liveLoading = false;
    store->announce();
}

// Asks the service first and changes the lists only after it agreed, so a refusal leaves the item
// where it was.
QCoro::Task<void> unarchive(MailStore *store, qint64 id)
{
    QPointer<MailStore> self(store);
    const quint64 generation = store->profileGeneration();
    QJsonValue back;
    try {
        const HttpAnswer answer = co_await store->http->request(
            "POST", store->url(QStringLiteral("/api/native/messages/%1/undo/").arg(id)), store->headers(),
            std::nullopt, Call::Undo);
        co_await StopIfGone{self};
        back = MailboxApi::json(answer).value(u"message");
    } catch (const AccountError &) {
        throw;
    } catch (...) {
        // With the store gone nobody is left to tell, so the failure is dropped and the check
        // below ends the coroutine.
        if (self)
            throw AccountError(notReachedText());
    }
    co_await StopIfGone{self};
    // Signed out or switched meanwhile: the message is not this account's.
    if (store->profileGeneration() != generation)
        co_return;
    // Looked up only now, because the live list may have been replaced during the request; the
    // message may no longer be in it.
    const qsizetype at = indexOfId(store->liveMessages, id);
    if (at >= 0)
        store->liveMessages.removeAt(at);
    if (store->selectedId == id)
        store->selectedId.reset();
    // The message keeps its id, and a refresh asks only for newer ones: the
    // answer's record joins the recent list itself when it went back there.
    const bool listed = back.isObject() && back.toObject().value(u"id") == QJsonValue(id)
                        && recentFolder(back.toObject().value(u"folder").toString());
    if (listed)
        SyncMerge::mergeNewMessages(store->messages, {Record(back.toObject())});
    store->announce();
    auto refresh = store->refreshIfReady();
    Q_UNUSED(refresh);
    if (listed) {
        // The move has already succeeded on the service, so a failed cache write is not reported
        // as a failed move.
        try {
            co_await store->saveCache();
        } catch (...) {
        }
        co_await StopIfGone{self};
    }
}

} // namespace LiveFolders
