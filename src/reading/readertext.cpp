#include "readertext.h"

#include "isotime.h"
#include "mailstore.h"
#include "listtime.h"

namespace {

QString names(const QList<Person> &people)
{
    QStringList out;
    out.reserve(people.size());
    for (const Person &p : people)
        out.append(p.displayName());
    return out.join(QStringLiteral(", "));
}

QString addressText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

} // namespace

QString fullTime(QStringView value, const QDateTime &now)
{
    const std::optional<QDateTime> parsed = parseTime(value);
    if (!parsed)
        return {};
    const QDateTime local = parsed->toLocalTime();
    // Calendar days, so a day with a clock change still counts as one.
    const qint64 days = local.date().daysTo(now.toLocalTime().date());
    const QString clock = TimeText::clock(local);
    if (days < 1)
        return QStringLiteral("Today at ") + clock;
    if (days == 1)
        return QStringLiteral("Yesterday at ") + clock;
    const QDate d = local.date();
    return TimeText::weekday(d) + u' ' + QString::number(d.day()) + u' ' + TimeText::month(d.month()) + u' '
           + QString::number(d.year()) + QStringLiteral(" at ") + clock;
}

QSet<QString> ownAddresses(const MailStore &store)
{
    QSet<QString> own;
    for (const Record &box : store.mailboxes)
        own.insert(addressText(box.value(u"address")).toLower());
    own.insert(store.email.toLower());
    own.remove(QString());
    return own;
}

HeaderPeople headerPeople(const Record &message)
{
    HeaderPeople h;
    const Person sender = parsePerson(message.text(u"sender"));
    h.sender = sender.displayName();
    if (h.sender.isEmpty())
        h.sender = QStringLiteral("(Unknown sender)");
    if (!sender.name.isEmpty())
        h.senderAddress = sender.address;
    const QList<Person> to = parsePeople(message.text(u"recipients"));
    h.to = QStringLiteral("To: ") + (to.isEmpty() ? message.text(u"recipients") : names(to));
    const QList<Person> cc = parsePeople(message.text(u"cc"));
    if (!cc.isEmpty())
        h.cc = QStringLiteral("Cc: ") + names(cc);
    return h;
}

QList<Person> menuPeople(const Record &message, const QSet<QString> &own)
{
    QList<Person> all{parsePerson(message.text(u"sender"))};
    all << parsePeople(message.text(u"recipients")) << parsePeople(message.text(u"cc"));
    QList<Person> out;
    QSet<QString> seen;
    for (const Person &p : std::as_const(all)) {
        const QString key = p.address.toLower();
        if (!key.contains(u'@') || own.contains(key) || seen.contains(key))
            continue;
        seen.insert(key);
        out.append(p);
        if (out.size() == 8)
            break;
    }
    return out;
}

QList<PersonMenuEntry> personMenuEntries(const QList<Person> &people, bool canFind)
{
    QList<PersonMenuEntry> entries;
    if (people.isEmpty())
        return entries;
    if (canFind) {
        for (const Person &p : people)
            entries.append({PersonMenuEntry::Find, QStringLiteral("All mail with ") + p.displayName(),
                            p.name.isEmpty() ? QString() : p.address, p.address});
        entries.append({PersonMenuEntry::Divider, {}, {}, {}});
    }
    const QList<Person> first = people.mid(0, 3);
    for (const Person &p : first)
        entries.append({PersonMenuEntry::Write, QStringLiteral("New mail to ") + p.displayName(), {}, p.address});
    for (const Person &p : first)
        entries.append({PersonMenuEntry::Copy, QStringLiteral("Copy ") + p.address, {}, p.address});
    return entries;
}
