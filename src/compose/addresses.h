#pragma once

#include <QList>
#include <QString>

// Addresses found in free text, as the address fields and the contact index
// read them. Every scan here is linear in the (bounded) text.

struct ParsedAddress
{
    QString address; // lower-cased
    QString name;    // trimmed, possibly empty
    bool operator==(const ParsedAddress &) const = default;
};

// Every address in a free text with its display name: the matches, left to
// right and not overlapping, of
//   (?:"?([^"<>,;]*?)"?\s*)?<?([A-Za-z0-9._%+'-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})>?
// Text past the first 65,536 characters is ignored.
QList<ParsedAddress> parseContacts(QStringView text);

// Automatic senders: a local part that is no-reply, do-not-reply,
// mailer-daemon, postmaster, bounce or notification(s), followed by one of
// "@", "+", "." or "-" (letter case ignored).
bool isRobotAddress(QStringView address);

// The entry being typed: the text after the last "," or ";", leading white
// space removed.
QStringView currentEntry(QStringView text);
