#include "listcontent.h"

#include "mailstore.h"
#include "listtime.h"
#include "messagefacts.h"

namespace {

bool isDrafts(const MailStore &store)
{
    return !store.liveFolder && store.view == u"Drafts";
}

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

QString listTitle(const MailStore &store)
{
    if (store.liveFolder)
        return liveText(*store.liveFolder, u"name");
    static const QStringList named = {QStringLiteral("All inboxes"), QStringLiteral("Unread"),
                                      QStringLiteral("Flagged"), QStringLiteral("Drafts"), QStringLiteral("Sent")};
    return named.contains(store.view) ? store.view : QStringLiteral("Inbox");
}

QString listScope(const MailStore &store)
{
    if (store.liveFolder)
        return store.liveFolder->isTrue(u"all") ? QString() : liveText(*store.liveFolder, u"address");
    static const QStringList unscoped = {QStringLiteral("All inboxes"), QStringLiteral("Unread"),
                                         QStringLiteral("Flagged"), QStringLiteral("Sent"), QStringLiteral("Drafts")};
    return unscoped.contains(store.view) ? QString() : store.view;
}

bool searchAllAllowed(const MailStore &store)
{
    return !isDrafts(store) && !store.liveFolder && store.searchText.trimmed().size() >= 2;
}

EmptyState emptyState(const MailStore &store)
{
    EmptyState e;
    if (!store.searchText.isEmpty())
        e = {EmptyState::SearchOff, QStringLiteral("No results"), QStringLiteral("Try different words or a sender.")};
    else if (isDrafts(store))
        e = {EmptyState::Drafts, QStringLiteral("No drafts"), QStringLiteral("Messages you start appear here.")};
    else if (!store.liveFolder && store.view == u"Unread")
        e = {EmptyState::DoneAll, QStringLiteral("All caught up"), QStringLiteral("You have no unread mail.")};
    else if (!store.liveFolder && store.view == u"Flagged")
        e = {EmptyState::OutlinedFlag, QStringLiteral("Nothing flagged"),
             QStringLiteral("Flag a message to find it here.")};
    else
        e = {EmptyState::Inbox, QStringLiteral("Nothing here yet"),
             QStringLiteral("New mail will appear after the next sync.")};
    e.offersSearchAll = searchAllAllowed(store);
    return e;
}

ListContent ListContent::of(const MailStore &store, const QDateTime &now)
{
    ListContent c;
    const bool drafts = isDrafts(store);
    QList<const MessageFacts *> facts;
    c.items = drafts ? store.drafts : visibleMessages(store, &facts);
    c.title = listTitle(store);
    const QString scope = listScope(store);
    c.showAccount = scope.isEmpty();

    const qint64 nowMs = now.toMSecsSinceEpoch();
    c.rows.reserve(c.items.size() * 11 / 10 + 8);
    int unread = 0;
    if (drafts) {
        for (const Record &draft : std::as_const(c.items))
            c.rows.append(ListRow::of(ListRow::Draft, draft));
    } else {
        const bool snoozedView = !store.liveFolder && store.view == u"Snoozed";
        static const QString comingBack = QStringLiteral("Coming back");
        const DayGroups groups(now);
        const QString *previous = nullptr;
        for (qsizetype i = 0; i < c.items.size(); ++i) {
            const Record &message = c.items[i];
            const MessageFacts &f = *facts[i];
            if (f.unreadAt(nowMs))
                ++unread;
            const QString &label = snoozedView ? comingBack : groups.label(f.sortTime(nowMs));
            // Labels are shared constants, so comparing addresses compares texts.
            if (previous != &label) {
                c.rows.append(ListRow::header(label));
                previous = &label;
            }
            c.rows.append(ListRow::of(ListRow::Message, message));
        }
        if (searchAllAllowed(store) && !c.items.isEmpty())
            c.rows.append(ListRow::of(ListRow::SearchAll));
    }

    if (store.liveFolder && (!store.liveNext.isEmpty() || store.liveLoading) && !c.items.isEmpty()) {
        c.rows.append(ListRow::of(ListRow::LoadMore));
        c.loadingMore = store.liveLoading;
    }

    if (c.items.isEmpty()) {
        c.rows.clear();
        if (store.liveFolder && store.liveLoading)
            c.body = Loading;
        else if (store.liveFolder && !store.liveError.isEmpty())
            c.body = Error;
        else
            c.body = Empty;
        c.error = store.liveError;
        c.empty = emptyState(store);
    }

    QStringList parts;
    if (!scope.isEmpty())
        parts << scope;
    const qsizetype n = c.items.size();
    if (!store.searchText.isEmpty())
        parts << QStringLiteral("%1 results").arg(n);
    else if (drafts)
        parts << QStringLiteral("%1 drafts").arg(n);
    else
        parts << QStringLiteral("%1 messages").arg(n);
    if (unread > 0)
        parts << QStringLiteral("%1 unread").arg(unread);
    c.subtitle = parts.join(QStringLiteral(" · "));
    return c;
}
