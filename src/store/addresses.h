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
// Text past the first kMaxContactsText characters is ignored.
QList<ParsedAddress> parseContacts(QStringView text);

inline constexpr qsizetype kMaxContactsText = 65536;

// The same matches one at a time, as views into the text (the address as
// written, the name trimmed), for callers that keep only some of them.
class AddressMatcher
{
public:
    explicit AddressMatcher(QStringView text);

    // Finds the next match; false when there is none.
    bool next();
    QStringView address() const { return m_address; }
    QStringView name() const { return m_name; }

private:
    qsizetype addressEnd(qsizetype from);
    qsizetype domainEnd(qsizetype from) const;

    QStringView m_text;
    qsizetype m_start = 0;
    QStringView m_address;
    QStringView m_name;
    // The last run of local-part characters and the last "@" looked at.
    qsizetype m_runStart = 0;
    qsizetype m_runEnd = 0;
    qsizetype m_at = -1;
    qsizetype m_domainEnd = -1;
};

// Automatic senders: a local part that is no-reply, do-not-reply,
// mailer-daemon, postmaster, bounce or notification(s), followed by one of
// "@", "+", "." or "-" (letter case ignored).
bool isRobotAddress(QStringView address);

// The entry being typed: the text after the last "," or ";", leading white
// space removed.
QStringView currentEntry(QStringView text);

// One recipient of a To, Cc or Bcc text: the span between separators ("," or
// ";" outside quotes and angle brackets) with white space trimmed off both
// ends; empty spans are not entries.
struct RecipientEntry
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool isAddress = false;
};
QList<RecipientEntry> recipientEntries(QStringView text);

// "name@example.com", or a name before "<name@example.com>": one "@" with a
// local part of printable characters other than white space and "<>\"(),;:[]@"
// before it, and a domain of letter, digit and "-" labels with a dot after it.
bool isRecipientAddress(QStringView entry);

// The first entry of the texts, in order, that is not an address; empty when
// every entry is one.
QString firstNonAddress(const QList<QStringView> &texts);
