// Which messages each view lists, in which order, and the selection.
#include "livefolders.h"
#include "mailstore.h"
#include "messagefacts.h"
#include "search.h"

#include <QDateTime>

#include <algorithm>
#include <numeric>

namespace {

// The view's name is resolved to this once per pass, so the test for each message switches on a
// value rather than comparing strings.
enum class ViewKind { AllInboxes, Unread, Flagged, Sent, Snoozed, Drafts, Account, Live };

ViewKind viewKind(const MailStore &store)
{
    // Must come first: resetLiveView also stores a name in view, and a text such as "live:7:12"
    // would otherwise be taken for an account.
    if (store.liveFolder)
        return ViewKind::Live;
    const QString &name = store.view;
    if (name == u"All inboxes")
        return ViewKind::AllInboxes;
    if (name == u"Unread")
        return ViewKind::Unread;
    if (name == u"Flagged")
        return ViewKind::Flagged;
    if (name == u"Sent")
        return ViewKind::Sent;
    if (name == u"Snoozed")
        return ViewKind::Snoozed;
    if (name == u"Drafts")
        return ViewKind::Drafts;
    // Any other name is taken as an account address. One that matches no message's address gives
    // an empty list.
    return ViewKind::Account;
}

// Decides on the view alone; the search text is applied afterwards by visibleMessages.
bool inView(ViewKind kind, const MessageFacts &f, qint64 now, const QString &viewName)
{
    switch (kind) {
    case ViewKind::AllInboxes:
        return f.inboxAt(now);
    case ViewKind::Unread:
        return f.unreadAt(now);
    case ViewKind::Flagged:
        return f.flagged && f.inboxAt(now);
    case ViewKind::Sent:
        return f.sentFolder;
    case ViewKind::Snoozed:
        return f.snoozedAt(now);
    case ViewKind::Drafts:
        // visibleMessages returns before its loop for this view, so no message is listed here.
        return false;
    case ViewKind::Account:
        return f.address.text() == viewName && f.inboxAt(now);
    case ViewKind::Live:
        // liveMessages was filled for the open live view, so there is nothing left to sort out.
        return true;
    }
    return false;
}

inline void prefetch(const void *address)
{
#if defined(__GNUC__)
    // Just a hint to the processor: it changes no result, and an invalid address does not fault.
    __builtin_prefetch(address);
#else
    Q_UNUSED(address);
#endif
}

void prefetchSearchTexts(const Record &message)
{
    // Facts or search texts that are not there yet are skipped; the main loop gets the facts
    // through factsOf when it reaches the message.
    if (const MessageFacts *facts = cachedFactsOf(message); facts && facts->haystack) {
        prefetch(facts->haystack->head.constData());
        prefetch(facts->haystack->body.constData());
    }
}

} // namespace

// Filters the source list and then sorts it where snoozing requires it. Entry i of factsOut
// describes message i of the result, so both lists must be filled and reordered together.
RecordList visibleMessages(const MailStore &store, QList<const MessageFacts *> *factsOut)
{
    const ViewKind kind = viewKind(store);
    // Leaves factsOut untouched, so a caller should pass in an empty list.
    if (kind == ViewKind::Drafts)
        return {};
    const RecordList &source = store.liveFolder ? store.liveMessages : store.messages;
    // One reading for the whole pass, so a snooze that ends midway cannot be judged differently by
    // the filter and the sort.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const SearchQuery &query = store.searchQuery();
    // The service has already searched the results of the search across all folders.
    const bool filter = !query.isEmpty() && !LiveFolders::inSearchEverywhere(store);
    // Prepared once for the whole list. It stays empty without a filter, and the loop dereferences
    // it behind the same flag.
    std::optional<SearchNeedles> needles;
    if (filter)
        needles.emplace(query);

    RecordList out;
    QList<const MessageFacts *> facts;
    out.reserve(source.size());
    facts.reserve(source.size());
    bool anySnoozeValue = false;
    const qsizetype count = source.size();
    // The distances are staged because each step needs the one before: the record is requested 8
    // ahead, its memo 4 ahead once the record should have arrived, and the search texts 2 ahead.
    for (qsizetype i = 0; i < count; ++i) {
        // Each message is a chain of small objects (record, facts, search
        // texts); asking for the next ones early overlaps their memory loads.
        if (i + 8 < count)
            prefetch(source[i + 8].identity());
        if (i + 4 < count)
            prefetch(source[i + 4].memo());
        if (filter && i + 2 < count)
            prefetchSearchTexts(source[i + 2]);
        const Record &message = source[i];
        MessageFacts &f = factsOf(message);
        if (!inView(kind, f, now, store.view))
            continue;
        if (filter && !matchesSearchWith(message, f, query, now, &*needles))
            continue;
        // Remembers whether a listed message has a snooze value at all. If none has, the source
        // order stands and the sort is skipped, except in "Snoozed".
        anySnoozeValue = anySnoozeValue || f.hasSnoozeValue;
        out.append(message);
        facts.append(&f);
    }

    const bool bySnooze = kind == ViewKind::Snoozed;
    if (bySnooze || (kind != ViewKind::Live && anySnoozeValue)) {
        // "Snoozed": soonest return first, by the stored text. Otherwise a
        // message back from snoozing stands at the time it came back.
        std::vector<qsizetype> order(size_t(out.size()));
        // Sorts positions rather than records, so messages and facts can follow the same order.
        // Times 10, 30, 20 give the order 1, 2, 0. The keys are collected first, so they are not
        // read again at each comparison.
        std::iota(order.begin(), order.end(), 0);
        if (bySnooze) {
            std::vector<QString> texts(size_t(out.size()));
            for (qsizetype i = 0; i < out.size(); ++i)
                texts[size_t(i)] = out[i].text(u"snoozed_until");
            std::stable_sort(order.begin(), order.end(),
                             [&](qsizetype a, qsizetype b) { return texts[size_t(a)] < texts[size_t(b)]; });
        } else {
            std::vector<qint64> times(size_t(out.size()));
            for (qsizetype i = 0; i < out.size(); ++i)
                times[size_t(i)] = facts[i]->sortTime(now);
            // Newest first. Messages with equal times keep their source order, as the sort is
            // stable.
            std::stable_sort(order.begin(), order.end(),
                             [&](qsizetype a, qsizetype b) { return times[size_t(a)] > times[size_t(b)]; });
        }
        RecordList sorted;
        QList<const MessageFacts *> sortedFacts;
        sorted.reserve(out.size());
        sortedFacts.reserve(out.size());
        for (const qsizetype i : order) {
            // Moving out is fine because each position occurs once in order, and out is replaced
            // right after the loop.
            sorted.append(std::move(out[i]));
            sortedFacts.append(facts[i]);
        }
        out = std::move(sorted);
        facts = std::move(sortedFacts);
    }
    if (factsOut)
        *factsOut = std::move(facts);
    return out;
}

RecordList MailStore::visible() const
{
    return visibleMessages(*this, nullptr);
}

std::optional<Record> MailStore::selected() const
{
    if (!selectedId)
        return std::nullopt;
    // Searches the whole source, not the visible rows, so a selected message stays selected while
    // the view or search hides it. If the id is missing there, the result is empty but selectedId
    // is kept.
    const RecordList &source = liveFolder ? liveMessages : messages;
    const qsizetype at = indexOfId(source, *selectedId);
    if (at < 0)
        return std::nullopt;
    return source[at];
}

void MailStore::choose(qint64 id)
{
    selectedId = id;
    announce();
}

void MailStore::chooseFolder(const QString &name)
{
    view = name;
    // viewKind looks at liveFolder before the name, so the live list would stay on screen if this
    // were left set.
    liveFolder.reset();
    liveMessages = RecordList();
    // A page still loading for the live view left behind is dropped on arrival.
    liveLoading = false;
    selectedId.reset();
    announce();
}

bool MailStore::isInbox(const Record &message)
{
    return factsOf(message).inboxAt(QDateTime::currentMSecsSinceEpoch());
}

bool MailStore::isUnread(const Record &message)
{
    return factsOf(message).unreadAt(QDateTime::currentMSecsSinceEpoch());
}

bool MailStore::isSent(const Record &message)
{
    return factsOf(message).sentFolder;
}
