// Full syncs, refreshes and the long poll for new mail.
#include "errors.h"
#include "logging.h"
#include "mailstore.h"
#include "messagefacts.h"
#include "recordbytes.h"
#include "neverresume.h"
#include "preferences.h"
#include "syncmerge.h"
#include "syncpaging.h"
#include "snoozing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <QCoro/QCoroTimer>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The status texts are functions rather than file-level constants so that each use looks up the
// translation then; a constant would be built before main, when no translator is installed yet.
QString sessionExpiredText()
{
    return QCoreApplication::translate("Sync", "Session expired. Sign in again.");
}
QString syncInterruptedText()
{
    return QCoreApplication::translate("Sync", "Sync interrupted · saved mail was kept on this device");
}
QString refreshInterruptedText()
{
    return QCoreApplication::translate("Sync", "Refresh interrupted · saved mail was kept on this device");
}
// A refresh older than this becomes a full sync.
constexpr qint64 kFullSyncAgeMs = 900 * 1000;

// Built outside the coroutines: braced lists inside them trip GCC 12.
QueryItems afterQuery(qint64 cursor)
{
    return {{QStringLiteral("after"), QString::number(cursor)}};
}

// Without a cursor the query stays empty, which asks for the first page; fetchAll starts that way.
QueryItems beforeQuery(const std::optional<QString> &cursor)
{
    QueryItems query;
    if (cursor)
        query.append({QStringLiteral("before"), *cursor});
    return query;
}

} // namespace

QCoro::Task<void> MailStore::sync()
{
    co_await scheduleSync(true);
}

// Snoozes that have ended are woken even when no refresh follows, such as when signed out. The
// refresh itself is skipped while another sync runs or is queued, so a caller that needs that
// one's result has to wait on syncChain, as watchForMail does.
QCoro::Task<void> MailStore::refreshIfReady()
{
    QPointer<MailStore> self(this);
    co_await wakeSnoozedBeforeRefresh();
    if (!self)
        co_return;
    if (token && !syncing && syncCount == 0)
        co_await scheduleSync(false);
}

QCoro::Task<void> MailStore::wakeSnoozedBeforeRefresh()
{
    Snoozing::wakeSnoozed(*this);
    co_return;
}

void MailStore::loadPreferencesAfterSync()
{
    Organizing::loadPreferences(this);
}

QCoro::Task<void> MailStore::scheduleSync(bool full)
{
    if (switching || stopping)
        co_return;
    // Counts syncs that are queued as well as running, which syncing alone would not show;
    // refreshIfReady reads both. The count must drop again on success and failure alike, so the
    // exception is held until after the decrement.
    ++syncCount;
    QPointer<MailStore> self(this);
    std::exception_ptr failure;
    try {
        // The lambda is no coroutine itself: it only returns a member function's task, whose own
        // frame keeps what it needs, so the captures need not outlive the call.
        co_await syncChain.run([this, full]() { return full ? syncOnce() : refreshOnce(); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        --syncCount;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> MailStore::syncOnce()
{
    // Checked again although scheduleSync did so: the account or the shutdown state may have
    // changed by the time this task gets to run.
    if (!token || switching || stopping)
        co_return;
    co_await whileSyncing(&MailStore::fullSyncSteps);
}

QCoro::Task<void> MailStore::whileSyncing(QCoro::Task<void> (MailStore::*steps)())
{
    QPointer<MailStore> self(this);
    syncing = true;
    announce();
    co_await (this->*steps)();
    // The steps also return normally when the store was destroyed under them. Execution must not
    // go on to the member writes below in that case.
    co_await StopIfGone{self};
    syncing = false;
    announce();
}

QCoro::Task<void> MailStore::fullSyncSteps()
{
    QPointer<MailStore> self(this);
    // Outcomes are only noted inside the try and acted on after it, so that a failure while
    // expiring the session is not mistaken for an interrupted sync.
    bool expired = false;
    bool failed = false;
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        const HttpAnswer boot = co_await http->request("GET", url(QStringLiteral("/api/native/bootstrap/")), headers(),
                                                       std::nullopt, Call::Bootstrap);
        if (!self)
            co_return;
        if (boot.status == 401) {
            expired = true;
        } else {
            RecordList boxes = SyncPaging::bootstrapMailboxes(boot);
            RecordList fetched = co_await fetchAll(QStringLiteral("messages"), QStringLiteral("messages"));
            if (!self)
                co_return;
            RecordList fetchedDrafts = co_await fetchAll(QStringLiteral("drafts"), QStringLiteral("drafts"));
            if (!self)
                co_return;

            // There is no co_await from here until the new lists are in place, so nothing can
            // change messages or drafts between the comparison with the old lists and their
            // replacement. A new await in this stretch could lose a change made meanwhile.
            sortNewest(fetched, u"received_at");
            RecordBytes::keepUnchanged(messages, fetched);
            SyncMerge::keepClientResults(messages, fetched);
            RecordBytes::compact(fetched);
            sortNewest(fetchedDrafts, u"updated_at");
            RecordBytes::keepUnchanged(drafts, fetchedDrafts);
            RecordBytes::compact(fetchedDrafts);
            // Both lists are worked out from the old contents, so they must be taken before the
            // moves below: the drafts not yet on the service, and the messages this device did not
            // have.
            const RecordList unsynced = SyncMerge::unsyncedDrafts(drafts);
            const RecordList fresh = SyncMerge::newMessages(messages, fetched);

            mailboxes = std::move(boxes);
            messages = std::move(fetched);
            drafts = std::move(fetchedDrafts);
            SyncMerge::keepUnsyncedInFront(drafts, unsynced);
            // From here a failed upload or cache write no longer takes the fetched lists back; it
            // only sets offline again in the handling below.
            offline = false;
            status.clear();
            qCDebug(lcSync) << "full sync:" << mailboxes.size() << "mailboxes," << messages.size() << "messages,"
                            << drafts.size() << "drafts," << unsynced.size() << "unsynced kept," << fresh.size()
                            << "new, in" << elapsed.elapsed() << "ms";

            co_await uploadDrafts();
            if (!self)
                co_return;
            co_await saveCache();
            if (!self)
                co_return;
            // Set only once the cache is written. If the upload or the write throws, the old time
            // stays and a full sync that was due remains due.
            lastFullSync = QDateTime::currentDateTimeUtc();
            co_await announceNewMail(fresh);
            if (!self)
                co_return;
            loadPreferencesAfterSync();
        }
    } catch (...) {
        failed = true;
        qCDebug(lcSync) << "full sync interrupted:" << Logging::failureKind(std::current_exception());
    }
    // fetchAll throws when the store is gone, so the catch above can be reached without a store;
    // check before touching any member.
    if (!self)
        co_return;
    if (expired) {
        qCDebug(lcSync) << "full sync: the service refused the session";
        co_await expireSession(sessionExpiredText());
    } else if (failed) {
        offline = true;
        status = syncInterruptedText();
    }
}

QCoro::Task<void> MailStore::refreshOnce()
{
    if (!token || switching || stopping)
        co_return;
    // The first refresh, with no full sync recorded, becomes full too. After that the limit is
    // inclusive: at 899,999 ms it is still a refresh, at 900,000 ms a full sync. Refreshes do not
    // move lastFullSync, so frequent ones cannot put it off.
    if (!lastFullSync || lastFullSync->msecsTo(QDateTime::currentDateTimeUtc()) >= kFullSyncAgeMs) {
        // A store destroyed meanwhile leaves syncOnce suspended for good.
        co_await syncOnce();
        co_return;
    }
    co_await whileSyncing(&MailStore::refreshSteps);
}

QCoro::Task<void> MailStore::refreshSteps()
{
    QPointer<MailStore> self(this);
    bool expired = false;
    bool failed = false;
    bool becameFull = false;
    try {
        const HttpAnswer boot = co_await http->request("GET", url(QStringLiteral("/api/native/bootstrap/")), headers(),
                                                       std::nullopt, Call::Bootstrap);
        if (!self)
            co_return;
        if (boot.status == 401) {
            expired = true;
        } else {
            RecordList boxes = SyncPaging::bootstrapMailboxes(boot);
            if (!sameMailboxIdentities(mailboxes, boxes)) {
                qCDebug(lcSync) << "refresh: the mailboxes changed, a full sync follows";
                becameFull = true;
            } else {
                // Pages gather in the pager and reach messages only when all have arrived, so a
                // failure halfway leaves the list as it was.
                SyncPaging::ChangesPager pager(cursor());
                MessageIndexer indexer;
                pager.setIndex(std::ref(indexer));
                while (!pager.done()) {
                    pager.checkLimit();
                    const HttpAnswer page = co_await http->request(
                            "GET", url(QStringLiteral("/api/native/changes/"), afterQuery(pager.cursor())), headers(),
                            std::nullopt, Call::Changes);
                    if (!self)
                        co_return;
                    pager.take(page);
                }
                const RecordList fetched = pager.fetched();
                qCDebug(lcSync) << "refresh:" << fetched.size() << "new messages";
                // Compared before the move empties boxes. The identities already match here, so
                // this catches changes in other mailbox fields, which need a cache write but no
                // full sync.
                const bool boxesChanged = toJsonArray(mailboxes) != toJsonArray(boxes);
                mailboxes = std::move(boxes);
                if (!fetched.isEmpty())
                    SyncMerge::mergeNewMessages(messages, fetched);
                offline = false;
                status.clear();

                co_await uploadDrafts();
                if (!self)
                    co_return;
                if (boxesChanged || !fetched.isEmpty()) {
                    co_await saveCache();
                    if (!self)
                        co_return;
                }
                if (!fetched.isEmpty())
                    co_await announceNewMail(fetched);
            }
        }
    } catch (...) {
        failed = true;
        qCDebug(lcSync) << "refresh interrupted:" << Logging::failureKind(std::current_exception());
    }
    if (!self)
        co_return;
    if (becameFull) {
        // Calls the steps directly because whileSyncing already surrounds this one; going through
        // syncOnce would clear syncing and announce it before the refresh has ended.
        co_await fullSyncSteps();
    } else if (expired) {
        co_await expireSession(sessionExpiredText());
    } else if (failed) {
        offline = true;
        status = refreshInterruptedText();
    }
}

QCoro::Task<RecordList> MailStore::fetchAll(QString kind, QString key)
{
    QPointer<MailStore> self(this);
    const QString path = QStringLiteral("/api/native/%1/").arg(kind);
    SyncPaging::ArchivePager pager(kind, key);
    MessageIndexer indexer;
    if (key == u"messages")
        pager.setIndex(std::ref(indexer));
    // The next page, asked for before this one is parsed so that the service
    // prepares it meanwhile; used only when the parsed cursor agrees.
    std::optional<QCoro::Task<HttpAnswer>> ahead;
    std::optional<QString> aheadCursor;
    while (!pager.done()) {
        pager.checkLimit();
        HttpAnswer page;
        // For example, page one names "c1" as next: its request goes out at once, and when the
        // pager also arrives at "c1", the next round awaits that answer. If the cursors differ,
        // the early request is dropped and the right page is asked for.
        if (ahead && aheadCursor == pager.cursor())
            page = co_await *ahead;
        else
            page = co_await http->request("GET", url(path, beforeQuery(pager.cursor())), headers(), std::nullopt,
                                          Call::FullList);
        ahead.reset();
        // A list has to be returned or an exception thrown; a partial list would look like a
        // complete archive to the caller.
        if (!self)
            throw Failure(QStringLiteral("The store was closed."));
        aheadCursor = SyncPaging::peekNextCursor(page);
        // A QCoro task starts running when it is created, so this sends the request without
        // waiting for it.
        if (aheadCursor)
            ahead.emplace(http->request("GET", url(path, beforeQuery(aheadCursor)), headers(), std::nullopt,
                                        Call::FullList));
        pager.take(page);
    }
    co_return pager.result();
}

QCoro::Task<void> MailStore::watchForMail()
{
    if (watching)
        co_return;
    watching = true;
    QPointer<MailStore> self(this);
    try {
        // Testing self here covers the two sleeps below, after which the store may be gone. The
        // loop also ends on sign-out, and clearing watching at the end lets a later call start
        // again.
        while (self && token && !stopping) {
            const qint64 before = cursor();
            bool answered = false;
            bool fresh = false;
            try {
                const HttpAnswer answer = co_await http->request(
                        "GET", url(QStringLiteral("/api/native/wait/"), afterQuery(before)), headers(), std::nullopt,
                        Call::LongPoll);
                const std::optional<bool> said = SyncPaging::waitAnswer(answer);
                answered = said.has_value();
                fresh = said.value_or(false);
            } catch (...) {
                answered = false;
            }
            if (!self)
                co_return;
            // A failed request and an unusable answer are treated alike: the pause keeps an
            // unreachable service from being asked in a tight loop. A plain "nothing new" polls
            // again at once.
            if (!answered) {
                qCDebug(lcSync) << "long poll got no answer; next try in 15 s";
                co_await QCoro::sleepFor(15s);
                continue;
            }
            if (!fresh)
                continue;
            qCDebug(lcSync) << "long poll: newer mail on the service";
            co_await refreshIfReady();
            if (!self)
                co_return;
            // refreshIfReady returns at once if a sync is already under way, so wait for that one
            // before judging whether the cursor moved.
            co_await syncChain.drained();
            if (!self)
                co_return;
            // The refresh brought nothing past the old cursor, so the same question would likely
            // get the same immediate answer; the pause stops that from spinning.
            if (cursor() == before)
                co_await QCoro::sleepFor(5s);
        }
    } catch (...) {
    }
    if (self)
        watching = false;
}
