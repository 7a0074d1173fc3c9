#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class MailStore;

// People to suggest in the address fields, ranked from the store's recent
// messages: people the user wrote to weigh three times as much as people who
// wrote, recent mail more than old mail, automatic senders not at all.
struct Contact
{
    QString address; // lower-cased
    QString name;    // empty when no name was seen
    double score = 0;
    // Matching keys, made once with the index.
    QString foldedName;     // normalizeSearch(name)
    qsizetype domainAt = 0; // where the part after the last "@" starts
    quint64 initials = 0;   // bit (c % 64) for the first character c of each name word
};

namespace Contacts {

// The ranked list, highest score first. Cached per store and rebuilt only
// when the recent message list was replaced or changed its length.
QList<Contact> contacts(const MailStore &store);
// Built afresh, without the cache.
QList<Contact> buildContacts(const MailStore &store, const QDateTime &now = QDateTime::currentDateTime());
// Up to `limit` contacts, in rank order, whose address, domain, a word of the
// name, or (for a query with a space) the whole name starts with the query.
QList<Contact> suggestContacts(const MailStore &store, QStringView query, qsizetype limit = 6);
QList<Contact> suggestFrom(const QList<Contact> &ranked, QStringView query, qsizetype limit = 6);

} // namespace Contacts

// What is written into an address field for a contact: "Name <address>", or
// the address alone when the name is empty or holds one of , ; " < >.
QString contactText(const Contact &contact);

// The suggestions for an address field: none when read-only, when the entry
// being typed is shorter than two characters or the selection does not end
// at the end; never an address already in the field.
QList<Contact> fieldSuggestions(const MailStore &store, const QString &text, bool readOnly, bool selectionAtEnd);

// The field's text after choosing a contact: everything up to the last
// separator, one space, the contact and ", ".
QString withChosenContact(QStringView text, const Contact &contact);
