#include "contacts.h"

#include "addresses.h"
#include "isotime.h"
#include "mailstore.h"
#include "views/search.h"

#include <QHash>

#include <algorithm>

namespace {

constexpr double kMsPerDay = 86400000.0;

// The index of one store. The list is recognised by its data block and
// length, plus its first record so that a new list allocated where an old
// one was freed is not mistaken for it. A change inside a record keeps all
// three, so it does not rebuild.
struct ContactIndex
{
    const void *listData = nullptr;
    qsizetype length = -1;
    const void *firstRecord = nullptr;
    QList<Contact> contacts;
};

const void *firstRecordOf(const RecordList &list)
{
    return list.isEmpty() ? nullptr : list.front().identity();
}

// Each window's logic runs on its own thread, so each thread keeps its own.
QHash<const MailStore *, ContactIndex> &indexes()
{
    thread_local QHash<const MailStore *, ContactIndex> cache;
    return cache;
}

double ageInDays(const Record &message, qint64 nowMs)
{
    const std::optional<qint64> at = parseTimeMs(message.text(u"received_at"));
    if (!at)
        return 365;
    const qint64 days = (nowMs - *at) / qint64(kMsPerDay);
    return double(std::clamp<qint64>(days, 0, 3650));
}

bool hasWordStartingWith(QStringView folded, QStringView query)
{
    const qsizetype n = folded.size();
    for (qsizetype i = 0; i + query.size() <= n; ++i) {
        if (folded[i] == query[0] && (i == 0 || folded[i - 1].isSpace()) && folded.sliced(i).startsWith(query))
            return true;
    }
    return false;
}

} // namespace

namespace Contacts {

QList<Contact> buildContacts(const MailStore &store, const QDateTime &now)
{
    QSet<QString> own;
    for (const Record &mailbox : store.mailboxes)
        own.insert(mailbox.text(u"address").toLower());
    const qint64 nowMs = now.toMSecsSinceEpoch();

    QList<Contact> contacts;
    QHash<QString, qsizetype> at;
    for (const Record &message : store.messages) {
        const bool sent = MailStore::isSent(message);
        const double weight = sent ? 3 : 1;
        const double gain = weight * (1 / (ageInDays(message, nowMs) / 30 + 1) + 0.2);
        const QList<ParsedAddress> people = sent
            ? parseContacts(message.text(u"recipients") + QStringLiteral(", ") + message.text(u"cc"))
            : parseContacts(message.text(u"sender"));
        for (const ParsedAddress &person : people) {
            if (own.contains(person.address) || isRobotAddress(person.address))
                continue;
            auto found = at.constFind(person.address);
            if (found == at.constEnd()) {
                found = at.insert(person.address, contacts.size());
                Contact contact;
                contact.address = person.address;
                contacts.append(contact);
            }
            Contact &contact = contacts[*found];
            contact.score += gain;
            if (contact.name.isEmpty() && !person.name.isEmpty() && !person.name.contains(u'@'))
                contact.name = person.name;
        }
    }
    for (Contact &contact : contacts) {
        contact.foldedName = normalizeSearch(contact.name);
        contact.domainAt = contact.address.lastIndexOf(u'@') + 1;
        for (qsizetype i = 0; i < contact.foldedName.size(); ++i)
            if (i == 0 || contact.foldedName[i - 1].isSpace())
                contact.initials |= 1ull << (contact.foldedName[i].unicode() % 64);
    }
    // Equal scores keep the order in which the people were first met.
    std::stable_sort(contacts.begin(), contacts.end(),
                     [](const Contact &a, const Contact &b) { return a.score > b.score; });
    return contacts;
}

QList<Contact> contacts(const MailStore &store)
{
    QHash<const MailStore *, ContactIndex> &cache = indexes();
    auto found = cache.find(&store);
    if (found == cache.end()) {
        found = cache.insert(&store, ContactIndex());
        // The entry goes with its store and never keeps it alive.
        QObject::connect(&store, &QObject::destroyed, [key = &store] { indexes().remove(key); });
    }
    ContactIndex &index = *found;
    const RecordList &list = store.messages;
    if (index.listData != list.constData() || index.length != list.size()
        || index.firstRecord != firstRecordOf(list)) {
        index.contacts = buildContacts(store);
        index.listData = list.constData();
        index.length = list.size();
        index.firstRecord = firstRecordOf(list);
    }
    return index.contacts;
}

QList<Contact> suggestFrom(const QList<Contact> &ranked, QStringView query, qsizetype limit)
{
    const QString q = normalizeSearch(query);
    QList<Contact> taken;
    if (q.isEmpty())
        return taken;
    const bool spaced = q.contains(u' ');
    // Most contacts fail on the first character; that is tested inline.
    const QChar first = q.front();
    const quint64 initial = 1ull << (first.unicode() % 64);
    for (const Contact &contact : ranked) {
        const QStringView address(contact.address);
        const bool hit = (!address.isEmpty() && address.front() == first && address.startsWith(q))
            || (contact.domainAt < address.size() && address[contact.domainAt] == first
                && address.sliced(contact.domainAt).startsWith(q))
            || ((contact.initials & initial)
                && (hasWordStartingWith(contact.foldedName, q) || (spaced && contact.foldedName.startsWith(q))));
        if (hit) {
            taken.append(contact);
            if (taken.size() >= limit)
                break;
        }
    }
    return taken;
}

QList<Contact> suggestContacts(const MailStore &store, QStringView query, qsizetype limit)
{
    return suggestFrom(contacts(store), query, limit);
}

} // namespace Contacts

QString contactText(const Contact &contact)
{
    const QString &name = contact.name;
    if (name.isEmpty() || name.contains(u',') || name.contains(u';') || name.contains(u'"') || name.contains(u'<')
        || name.contains(u'>'))
        return contact.address;
    return name + QStringLiteral(" <") + contact.address + u'>';
}

QList<Contact> fieldSuggestions(const MailStore &store, const QString &text, bool readOnly, bool selectionAtEnd)
{
    const QStringView entry = currentEntry(text);
    if (readOnly || entry.size() < 2 || !selectionAtEnd)
        return {};
    QSet<QString> present;
    for (const ParsedAddress &parsed : parseContacts(text))
        present.insert(parsed.address);
    // Entered addresses are dropped after the limit, as the field shows them.
    QList<Contact> shown = Contacts::suggestContacts(store, entry);
    shown.removeIf([&present](const Contact &contact) { return present.contains(contact.address); });
    return shown;
}

QString withChosenContact(QStringView text, const Contact &contact)
{
    qsizetype cut = text.size();
    while (cut > 0 && text[cut - 1] != u',' && text[cut - 1] != u';')
        --cut;
    QString result;
    if (cut > 0) {
        QStringView head = text.first(cut);
        while (!head.isEmpty() && head.back().isSpace())
            head.chop(1);
        result = head.toString() + u' ';
    }
    return result + contactText(contact) + QStringLiteral(", ");
}
