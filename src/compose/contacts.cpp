#include "contacts.h"

#include "addresses.h"
#include "isotime.h"
#include "mailstore.h"
#include "messagefacts.h"
#include "search.h"

#include <QHash>

#include <algorithm>
#include <vector>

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
    // The list views keep each message's parsed time; 0 there also stands
    // for a time that does not parse, which only the text can tell apart.
    qint64 at = factsOf(message).received;
    if (at == 0) {
        const std::optional<qint64> parsed = parseTimeMs(message.text(u"received_at"));
        if (!parsed)
            return 365;
        at = *parsed;
    }
    const qint64 days = (nowMs - at) / qint64(kMsPerDay);
    return double(std::clamp<qint64>(days, 0, 3650));
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Addresses seen while building, found by their text in any letter case
// without making a string for every occurrence (most people recur): open
// addressing over indexes into the list of people. Matched addresses are
// ASCII, so lower-casing is per character.
class AddressTable
{
public:
    struct Person
    {
        QString address; // lower-cased
        QString name;
        double score = 0;
        bool skipped = false; // an own or automatic address
    };

    explicit AddressTable(qsizetype expected)
    {
        qsizetype capacity = 64;
        while (capacity < expected * 2)
            capacity *= 2;
        m_slots.assign(size_t(capacity), -1);
        m_people.reserve(size_t(expected));
    }

    // The person with this address, added (and judged) when new.
    Person &find(QStringView address, const QSet<QString> &own)
    {
        size_t hash = 14695981039346656037ull;
        for (QChar c : address)
            hash = (hash ^ asciiLower(c.unicode())) * 1099511628211ull;
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const int at = m_slots[slot];
            if (at < 0) {
                Person person;
                person.address = address.toString().toLower();
                person.skipped = own.contains(person.address) || isRobotAddress(person.address);
                m_slots[slot] = int(m_people.size());
                m_people.push_back(std::move(person));
                if (m_people.size() * 2 > m_slots.size())
                    grow();
                return m_people.back();
            }
            Person &person = m_people[size_t(at)];
            if (person.address.size() == address.size() && sameLowered(person.address, address))
                return person;
        }
    }

    std::vector<Person> &people() { return m_people; }

private:
    static bool sameLowered(QStringView lowered, QStringView address)
    {
        for (qsizetype i = 0; i < address.size(); ++i)
            if (lowered[i].unicode() != asciiLower(address[i].unicode()))
                return false;
        return true;
    }

    void grow()
    {
        std::vector<int> grown(m_slots.size() * 2, -1);
        const size_t mask = grown.size() - 1;
        for (size_t at = 0; at < m_people.size(); ++at) {
            size_t hash = 14695981039346656037ull;
            for (QChar c : m_people[at].address)
                hash = (hash ^ c.unicode()) * 1099511628211ull;
            size_t slot = hash & mask;
            while (grown[slot] >= 0)
                slot = (slot + 1) & mask;
            grown[slot] = int(at);
        }
        m_slots = std::move(grown);
    }

    std::vector<int> m_slots;
    std::vector<Person> m_people;
};

void addPeople(AddressTable &table, const QSet<QString> &own, QStringView text, double gain)
{
    for (AddressMatcher matches(text); matches.next();) {
        AddressTable::Person &person = table.find(matches.address(), own);
        if (person.skipped)
            continue;
        person.score += gain;
        const QStringView name = matches.name();
        if (person.name.isEmpty() && !name.isEmpty() && !name.contains(u'@'))
            person.name = name.toString();
    }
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

    // People recur, so the table starts small and grows with them.
    AddressTable table(512);
    for (const Record &message : store.messages) {
        const bool sent = MailStore::isSent(message);
        const double weight = sent ? 3 : 1;
        const double gain = weight * (1 / (ageInDays(message, nowMs) / 30 + 1) + 0.2);
        if (!sent) {
            addPeople(table, own, message.text(u"sender"), gain);
            continue;
        }
        // No address or name holds a comma, so the two texts read apart find
        // what "recipients, cc" finds, unless the joined text would be cut.
        const QString recipients = message.text(u"recipients");
        const QString cc = message.text(u"cc");
        if (recipients.size() + 2 + cc.size() > kMaxContactsText) {
            addPeople(table, own, QString(recipients + QStringLiteral(", ") + cc), gain);
        } else {
            addPeople(table, own, recipients, gain);
            addPeople(table, own, cc, gain);
        }
    }

    QList<Contact> contacts;
    contacts.reserve(qsizetype(table.people().size()));
    for (AddressTable::Person &person : table.people()) {
        if (person.skipped)
            continue;
        Contact contact;
        contact.address = std::move(person.address);
        contact.name = std::move(person.name);
        contact.score = person.score;
        contact.foldedName = normalizeSearch(contact.name);
        contact.domainAt = contact.address.lastIndexOf(u'@') + 1;
        for (qsizetype i = 0; i < contact.foldedName.size(); ++i)
            if (i == 0 || contact.foldedName[i - 1].isSpace())
                contact.initials |= 1ull << (contact.foldedName[i].unicode() % 64);
        contacts.append(std::move(contact));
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
