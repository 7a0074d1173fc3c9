#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

class MailStore;

// The numbers the sidebar shows, counted from the recent message list and
// the mailbox list in one pass.
struct SidebarCounts
{
    int unread = 0;     // unread inbox messages of every account
    int flagged = 0;    // flagged inbox messages
    int snoozed = 0;    // messages snoozed at the moment of counting
    int junkUnread = 0; // the sum of the mailboxes' integer "junk_unread"
    int drafts = 0;
    QHash<QString, int> unreadByAddress; // by the message's "address", exactly

    int unreadOf(const QString &address) const { return unreadByAddress.value(address); }

    static SidebarCounts of(const MailStore &store, const QDateTime &now = QDateTime::currentDateTime());
};

// The one line at the foot of the sidebar and whether it reports being offline.
struct SyncStatusLine
{
    enum State { Offline, Updating, UpToDate };
    State state = UpToDate;
    QString text;

    static SyncStatusLine of(const MailStore &store);
};
