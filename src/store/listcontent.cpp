/*
 * Turns the store's state and a given moment into what the message list shows: title, subtitle,
 * rows and, without items, a body state with its texts. ListContent::of() takes drafts or visible
 * messages, lays out the rows with their headings, adds the closing rows, then settles the empty
 * case and the subtitle. The helpers before it choose the wording; an open live folder takes
 * precedence over the named view.
 */
#include "listcontent.h"

#include "mailstore.h"
#include "listtime.h"
#include "messagefacts.h"

#include <QCoreApplication>
#include <QMutex>

#include <set>

namespace {

// Rows, and the anchor the list view keeps, outlive the list that made them:
// their heading texts live as long as the program. There are a handful (the
// day groups and "Coming back", in each language used).
const QString &sharedHeading(const QString &text)
{
    // The lock covers only the insertion. The returned reference stays valid afterwards because
    // set nodes do not move and nothing is erased.
    static QMutex mutex;
    static std::set<QString> texts;
    const QMutexLocker lock(&mutex);
    return *texts.insert(text).first;
}

bool isDrafts(const MailStore &store)
{
    return !store.liveFolder && store.view == u"Drafts";
}

// A number becomes text, so 12 reads as "12"; a missing member or another type gives empty text.
QString liveText(const Record &folder, QStringView key)
{
    const QJsonValue v = folder.value(key);
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    return QString();
}

} // namespace

QString viewTitle(const QString &view)
{
    // Views are compared by their English names; only the returned title is translated.
    static const char *const fixed[] = {
        QT_TRANSLATE_NOOP("Views", "All inboxes"), QT_TRANSLATE_NOOP("Views", "Unread"),
        QT_TRANSLATE_NOOP("Views", "Flagged"),     QT_TRANSLATE_NOOP("Views", "Sent"),
        QT_TRANSLATE_NOOP("Views", "Snoozed"),     QT_TRANSLATE_NOOP("Views", "Drafts"),
        QT_TRANSLATE_NOOP("Views", "Trash"),       QT_TRANSLATE_NOOP("Views", "Junk"),
        QT_TRANSLATE_NOOP("Views", "Archive"),     QT_TRANSLATE_NOOP("Views", "Inbox"),
        QT_TRANSLATE_NOOP("Views", "All folders")};
    for (const char *name : fixed)
        if (view == QLatin1StringView(name))
            return QCoreApplication::translate("Views", name);
    return view;
}

QString listTitle(const MailStore &store)
{
    if (store.liveFolder) {
        // The combined views and the search of all folders are the client's own.
        const QString name = liveText(*store.liveFolder, u"name");
        return liveText(*store.liveFolder, u"id").startsWith(u"__") ? viewTitle(name) : name;
    }
    // Any other view is titled Inbox and names itself in the subtitle through listScope(): "Trash"
    // gives the title "Inbox" and the scope "Trash".
    static const QStringList named = {QStringLiteral("All inboxes"), QStringLiteral("Unread"),
                                      QStringLiteral("Flagged"), QStringLiteral("Drafts"), QStringLiteral("Sent")};
    return viewTitle(named.contains(store.view) ? store.view : QStringLiteral("Inbox"));
}

QString listScope(const MailStore &store)
{
    if (store.liveFolder)
        return store.liveFolder->isTrue(u"all") ? QString() : liveText(*store.liveFolder, u"address");
    static const QStringList unscoped = {QStringLiteral("All inboxes"), QStringLiteral("Unread"),
                                         QStringLiteral("Flagged"), QStringLiteral("Sent"), QStringLiteral("Drafts")};
    return unscoped.contains(store.view) ? QString() : viewTitle(store.view);
}

bool searchAllAllowed(const MailStore &store)
{
    // Spaces around the text do not count: " a " trims to one character and is refused, "ab" is
    // allowed.
    return !isDrafts(store) && !store.liveFolder && store.searchText.trimmed().size() >= 2;
}

EmptyState emptyState(const MailStore &store)
{
    EmptyState e;
    // Search text is tested first, so a search without hits in Drafts says "No results" rather
    // than "No drafts".
    if (!store.searchText.isEmpty())
        e = {EmptyState::SearchOff, QCoreApplication::translate("ListContent", "No results"),
             QCoreApplication::translate("ListContent", "Try different words or a sender.")};
    else if (isDrafts(store))
        e = {EmptyState::Drafts, QCoreApplication::translate("ListContent", "No drafts"),
             QCoreApplication::translate("ListContent", "Messages you start appear here.")};
    else if (!store.liveFolder && store.view == u"Unread")
        e = {EmptyState::DoneAll, QCoreApplication::translate("ListContent", "All caught up"),
             QCoreApplication::translate("ListContent", "You have no unread mail.")};
    else if (!store.liveFolder && store.view == u"Flagged")
        e = {EmptyState::OutlinedFlag, QCoreApplication::translate("ListContent", "Nothing flagged"),
             QCoreApplication::translate("ListContent", "Flag a message to find it here.")};
    else
        e = {EmptyState::Inbox, QCoreApplication::translate("ListContent", "Nothing here yet"),
             QCoreApplication::translate("ListContent", "New mail will appear after the next sync.")};
    e.offersSearchAll = searchAllAllowed(store);
    return e;
}

ListContent ListContent::of(const MailStore &store, const QDateTime &now)
{
    ListContent c;
    const bool drafts = isDrafts(store);
    // Filled by visibleMessages() alongside the items, facts[i] belonging to items[i]; it stays
    // empty for drafts, whose branch must not index it.
    QList<const MessageFacts *> facts;
    c.items = drafts ? store.drafts : visibleMessages(store, &facts);
    c.title = listTitle(store);
    const QString scope = listScope(store);
    c.showAccount = scope.isEmpty();

    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Leaves about a tenth extra for headings and closing rows: 1000 items reserve 1108. It is
    // only a guess at the size, and append() grows past it if needed.
    c.rows.reserve(c.items.size() * 11 / 10 + 8);
    int unread = 0;
    if (drafts) {
        for (const Record &draft : std::as_const(c.items))
            c.rows.append(ListRow::of(ListRow::Draft, draft));
    } else {
        // Snoozed messages all share one heading instead of being split by day.
        const bool snoozedView = !store.liveFolder && store.view == u"Snoozed";
        const QString comingBack = QCoreApplication::translate("ListContent", "Coming back");
        const DayGroups groups(now);
        const QString *previous = nullptr;
        for (qsizetype i = 0; i < c.items.size(); ++i) {
            const Record &message = c.items[i];
            const MessageFacts &f = *facts[i];
            if (f.unreadAt(nowMs))
                ++unread;
            // The same nowMs serves the unread test and the sort time, so a message is judged at
            // one moment throughout.
            const QString &label = snoozedView ? comingBack : groups.label(f.sortTime(nowMs));
            // Within one list equal labels are one object: comparing addresses compares texts.
            if (previous != &label) {
                // A heading goes in wherever the label differs from the row before, so the items
                // must arrive grouped; a label that came back later would get a second heading.
                // The row takes the shared copy because groups and comingBack end with this
                // function.
                c.rows.append(ListRow::header(sharedHeading(label)));
                previous = &label;
            }
            c.rows.append(ListRow::of(ListRow::Message, message));
        }
        // With no hits the same offer is made through EmptyState::offersSearchAll instead.
        if (searchAllAllowed(store) && !c.items.isEmpty())
            c.rows.append(ListRow::of(ListRow::SearchAll));
    }

    // The row stays while a page is loading, even if liveNext is empty, so that loadingMore has a
    // row to show on.
    if (store.liveFolder && (!store.liveNext.isEmpty() || store.liveLoading) && !c.items.isEmpty()) {
        c.rows.append(ListRow::of(ListRow::LoadMore));
        c.loadingMore = store.liveLoading;
    }

    if (c.items.isEmpty()) {
        c.rows.clear();
        // Loading is tested before the error, so an error left in the store does not hide a load
        // in progress. The error and the empty texts are filled in whichever body is chosen.
        if (store.liveFolder && store.liveLoading)
            c.body = Loading;
        else if (store.liveFolder && !store.liveError.isEmpty())
            c.body = Error;
        else
            c.body = Empty;
        c.error = store.liveError;
        c.empty = emptyState(store);
    }

    // Scope, count and unread are joined in that order, for example "Trash · 12 messages · 3
    // unread". Drafts never show an unread part, since their branch does not count.
    QStringList parts;
    if (!scope.isEmpty())
        parts << scope;
    const qsizetype n = c.items.size();
    if (!store.searchText.isEmpty())
        parts << QCoreApplication::translate("ListContent", "%n results", nullptr, int(n));
    else if (drafts)
        parts << QCoreApplication::translate("ListContent", "%n drafts", nullptr, int(n));
    else
        parts << QCoreApplication::translate("ListContent", "%n messages", nullptr, int(n));
    if (unread > 0)
        parts << QCoreApplication::translate("ListContent", "%n unread", nullptr, unread);
    c.subtitle = parts.join(QStringLiteral(" · "));
    return c;
}
