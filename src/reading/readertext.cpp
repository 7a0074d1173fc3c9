/*
 * Turns message records into the text of the reader's header and into the entries of its person
 * menu. The header side formats the time and the sender, To and Cc lines, with a fallback where a
 * field is missing. The menu side runs in steps: ownAddresses collects the user's addresses,
 * menuPeople filters a message's people against that set, and personMenuEntries expands the result
 * into entries. Nothing is kept between calls, so each result depends on its arguments, the
 * current locale and time zone.
 */
#include "readertext.h"

#include "isotime.h"
#include "mailstore.h"
#include "listtime.h"

#include <QCoreApplication>

namespace {

QString names(const QList<Person> &people)
{
    QStringList out;
    out.reserve(people.size());
    for (const Person &p : people)
        out.append(p.displayName());
    return out.join(QStringLiteral(", "));
}

// Strings pass through unchanged, while numbers and booleans are written out; null, a missing
// value, an array or an object gives an empty string, which ownAddresses drops afterwards.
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

QString fullTime(QStringView value, const QDateTime &now, bool withAt)
{
    const std::optional<QDateTime> parsed = parseTime(value);
    if (!parsed)
        return {};
    const QDateTime local = parsed->toLocalTime();
    // Calendar days, so a day with a clock change still counts as one.
    const qint64 days = local.date().daysTo(now.toLocalTime().date());
    const QString clock = TimeText::clock(local);
    // A date later than today gives a negative count and lands here too: a message stamped
    // tomorrow has days = -1 and reads "Today".
    if (days < 1)
        return withAt ? QCoreApplication::translate("ReaderText", "Today at %1").arg(clock)
                      : QCoreApplication::translate("ReaderText", "Today %1").arg(clock);
    if (days == 1)
        return withAt ? QCoreApplication::translate("ReaderText", "Yesterday at %1").arg(clock)
                      : QCoreApplication::translate("ReaderText", "Yesterday %1").arg(clock);
    const QDate d = local.date();
    //: A message's full time: weekday, day, month, year, clock.
    const QString text = withAt ? QCoreApplication::translate("ReaderText", "%1 %2 %3 %4 at %5")
                                : QCoreApplication::translate("ReaderText", "%1 %2 %3 %4 %5");
    // The five values go in through one arg call, which fills all places in a single pass, so a
    // percent sign inside one value cannot be taken for a later place.
    return text.arg(TimeText::weekday(d), QString::number(d.day()), TimeText::month(d.month()),
                    QString::number(d.year()), clock);
}

QSet<QString> ownAddresses(const MailStore &store)
{
    QSet<QString> own;
    for (const Record &box : store.mailboxes)
        own.insert(addressText(box.value(u"address")).toLower());
    own.insert(store.email.toLower());
    // Mailboxes without an address and an account without an email all leave the same empty entry,
    // so one remove clears them.
    own.remove(QString());
    return own;
}

HeaderPeople headerPeople(const Record &message)
{
    HeaderPeople h;
    const Person sender = parsePerson(message.text(u"sender"));
    h.sender = sender.displayName();
    if (h.sender.isEmpty())
        h.sender = QCoreApplication::translate("ReaderText", "(Unknown sender)");
    if (!sender.name.isEmpty())
        h.senderAddress = sender.address;
    const QList<Person> to = parsePeople(message.text(u"recipients"));
    // When the recipients field yields no people, its raw text is shown instead, so the To line is
    // set in every case; the Cc line stays empty unless somebody was parsed.
    h.to =
        QCoreApplication::translate("ReaderText", "To: %1").arg(to.isEmpty() ? message.text(u"recipients") : names(to));
    const QList<Person> cc = parsePeople(message.text(u"cc"));
    if (!cc.isEmpty())
        h.cc = QCoreApplication::translate("ReaderText", "Cc: %1").arg(names(cc));
    return h;
}

// Walks sender, recipients and cc in that order, so the sender comes first and the first spelling
// of a repeated address is kept. Comparison is on the lower-cased address, which requires `own` to
// be lower-cased as ownAddresses returns it. Entries without an @ are skipped, as nothing could be
// sent to them.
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

// Everybody gets a Find entry, but just the first three get Write and Copy, which keeps the menu
// short. Five people with `canFind` give 5 + 1 divider + 3 + 3 = 12 entries; without it they give
// 6 and no divider.
QList<PersonMenuEntry> personMenuEntries(const QList<Person> &people, bool canFind)
{
    QList<PersonMenuEntry> entries;
    if (people.isEmpty())
        return entries;
    if (canFind) {
        for (const Person &p : people)
            entries.append({PersonMenuEntry::Find,
                            QCoreApplication::translate("ReaderText", "All mail with %1").arg(p.displayName()),
                            p.name.isEmpty() ? QString() : p.address, p.address});
        entries.append({PersonMenuEntry::Divider, {}, {}, {}});
    }
    const QList<Person> first = people.mid(0, 3);
    for (const Person &p : first)
        entries.append({PersonMenuEntry::Write,
                        QCoreApplication::translate("ReaderText", "New mail to %1").arg(p.displayName()),
                        {},
                        p.address});
    for (const Person &p : first)
        entries.append({PersonMenuEntry::Copy,
                        QCoreApplication::translate("ReaderText", "Copy %1").arg(p.address),
                        {},
                        p.address});
    return entries;
}
