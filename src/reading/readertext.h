#pragma once

#include "records.h"
#include "person.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

class MailStore;

// Long time of the reader's header: "Today at 09:05", "Yesterday at 21:30",
// "Tue 4 Mar 2025 at 09:05"; empty when the value does not parse. Without
// "at" for a quoted message's header: "Today 09:05".
QString fullTime(QStringView value, const QDateTime &now = QDateTime::currentDateTime(), bool withAt = true);

// The lower-cased addresses of the connected mailboxes and of the account.
QSet<QString> ownAddresses(const MailStore &store);

// What the header writes about the people of a message.
struct HeaderPeople
{
    QString sender;        // name, else address, else "(Unknown sender)"
    QString senderAddress; // shown after the name only when both exist
    QString to;            // "To: …"
    QString cc;            // "Cc: …", empty when there is nobody
};
HeaderPeople headerPeople(const Record &message);

// The people the person menu offers: sender, recipients, cc, without the
// user's own addresses and repeats, at most 8.
QList<Person> menuPeople(const Record &message, const QSet<QString> &own);

struct PersonMenuEntry
{
    enum Kind { Find, Write, Copy, Divider } kind;
    QString label;
    QString detail; // muted second line, may be empty
    QString address;
};
QList<PersonMenuEntry> personMenuEntries(const QList<Person> &people, bool canFind);
