#pragma once

#include "records.h"

#include <QDateTime>
#include <QList>
#include <QString>

class MailStore;

// One entry of the message list; one per message, so kept small.
struct ListRow
{
    enum Kind : quint8 { Header, Message, Draft, SearchAll, LoadMore };
    Record record;                    // Message and Draft
    const QString *heading = nullptr; // Header: its text, one the program keeps for good
    quint32 revision = 0;             // the record's revision when the row was made
    Kind kind = Header;

    static ListRow of(Kind kind, const Record &record = Record()) { return {record, nullptr, record.revision(), kind}; }
    static ListRow header(const QString &text) { return {Record(), &text, 0, Header}; }
    QString label() const { return heading ? *heading : QString(); }

    // The same entry: the same record object (or, for messages, a record
    // with the same id: sync replaced it), or the same header text.
    bool sameEntry(const ListRow &other) const
    {
        if (kind != other.kind)
            return false;
        if (kind == Message) {
            if (record.isSame(other.record))
                return true;
            const std::optional<qint64> id = record.id();
            return id && id == other.record.id();
        }
        if (kind == Draft)
            return record.isSame(other.record);
        return kind != Header || heading == other.heading || label() == other.label();
    }
};

// What the empty list says.
struct EmptyState
{
    enum Icon : quint8 { SearchOff, Drafts, DoneAll, OutlinedFlag, Inbox };
    Icon icon = Inbox;
    QString title;
    QString text;
    bool offersSearchAll = false;
};

// Everything the list pane shows, computed from the store in one go.
struct ListContent
{
    enum Body : quint8 { Rows, Empty, Loading, Error };

    RecordList items; // the view's messages, or the drafts in "Drafts"
    QList<ListRow> rows;
    QString title;
    QString subtitle;
    bool showAccount = false; // rows of several accounts mix: show each row's account
    Body body = Rows;
    EmptyState empty;
    QString error; // the live folder's error text, for Body::Error
    bool loadingMore = false; // the load-more row shows a progress ring rather than "Load more"

    static ListContent of(const MailStore &store, const QDateTime &now = QDateTime::currentDateTime());
};

// A view's name as the user reads it: a fixed view's name ("All inboxes",
// "Junk"…) translated, an account's address or a folder's name as it is.
QString viewTitle(const QString &view);

// Title of the pane: the live folder's name, a fixed view's name or "Inbox".
QString listTitle(const MailStore &store);
// The scope part of the subtitle (an account's address, "Snoozed"), or "".
QString listScope(const MailStore &store);
// The search text is long enough to offer the search across all folders.
bool searchAllAllowed(const MailStore &store);
EmptyState emptyState(const MailStore &store);
