/*
 * Turns the store's messages, mailboxes and drafts into the numbers and the status line the
 * sidebar shows. Both functions only read the store and return a fresh value, so a result is a
 * snapshot that has to be taken again after a change. Time enters through one argument, so every
 * message is judged at the same instant.
 */
#include "sidebarcounts.h"

#include "mailstore.h"
#include "messagefacts.h"

#include <QCoreApplication>
#include <QJsonValue>

#include <cmath>

namespace {

// "junk_unread" counts only when it is an integer.
int junkOf(const Record &mailbox)
{
    const QJsonValue value = mailbox.value(u"junk_unread");
    if (!value.isDouble())
        return 0;
    // JSON numbers arrive as doubles: 3.0 gives 3, while 2.5 and 2e9 give 0. The limit also keeps
    // the conversion to int within range.
    const double number = value.toDouble();
    if (std::trunc(number) != number || std::abs(number) > 1e9)
        return 0;
    return int(number);
}

} // namespace

SidebarCounts SidebarCounts::of(const MailStore &store, const QDateTime &now)
{
    SidebarCounts counts;
    const qint64 at = now.toMSecsSinceEpoch();
    for (const Record &message : store.messages) {
        const MessageFacts &facts = factsOf(message);
        // Snoozed is tested first and ends the turn, so a flagged, unread message that is snoozed
        // adds to the snoozed count alone.
        if (facts.snoozedAt(at)) {
            ++counts.snoozed;
            continue;
        }
        if (!facts.inboxAt(at))
            continue;
        if (facts.flagged)
            ++counts.flagged;
        if (facts.readFalse) {
            ++counts.unread;
            ++counts.unreadByAddress[facts.address.text()];
        }
    }
    for (const Record &mailbox : store.mailboxes)
        counts.junkUnread += junkOf(mailbox);
    counts.drafts = int(store.drafts.size());
    return counts;
}

SyncStatusLine SyncStatusLine::of(const MailStore &store)
{
    // Offline wins over a running synchronisation when both are set.
    if (store.offline)
        return {Offline, QCoreApplication::translate("SyncStatusLine", "Offline · saved mail")};
    if (store.syncing)
        return {Updating, QCoreApplication::translate("SyncStatusLine", "Updating…")};
    return {UpToDate, QCoreApplication::translate("SyncStatusLine", "Up to date · %n accounts", nullptr,
                                                  int(store.mailboxes.size()))};
}
