/*
 * Builds the starting fields of a reply, a forward or a new message as a JSON object. For a
 * response, the action decides the title, the subject prefix and whether people are filled in.
 * Recipients come from the message's own address texts, with the user's addresses and repeats
 * taken out, and the subject loses its old prefixes before gaining one new one. The quoted
 * original becomes the body in all three kinds of response.
 */
#include "replies.h"

#include "isotime.h"
#include "mailstore.h"
#include "reading/readertext.h"
#include "listtime.h"
#include "person.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

// Keeps people with an address that is neither the user's nor already kept.
QString keptPeople(const QList<Person> &people, const QSet<QString> &own, QSet<QString> &seen)
{
    QStringList kept;
    for (const Person &person : people) {
        if (person.address.isEmpty())
            continue;
        // Lower-casing makes the comparison ignore letter case, so the entries of `own` must be
        // lower-case too. The text that is kept retains the person's own spelling.
        const QString key = person.address.toLower();
        if (own.contains(key) || seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(person.text());
    }
    return kept.join(QStringLiteral(", "));
}

bool isReplyWord(QStringView word)
{
    static const char16_t *const words[] = {u"re", u"fw", u"fwd", u"aw", u"wg"};
    for (const char16_t *w : words)
        if (word.compare(QStringView(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

} // namespace

ReplyRecipients replyRecipients(const Record &message, const QSet<QString> &own, bool replyAll)
{
    QList<Person> candidates;
    if (MailStore::isSent(message)) {
        // The sender of a sent message is the user, so even a plain reply goes to the people it
        // was written to.
        candidates = parsePeople(message.text(u"recipients"));
    } else {
        const Person sender = parsePerson(message.text(u"sender"));
        if (!sender.address.isEmpty())
            candidates.append(sender);
        if (replyAll)
            candidates.append(parsePeople(message.text(u"recipients")));
    }
    // Shared by both calls, To first: someone named in To and Cc stays in To only.
    QSet<QString> seen;
    ReplyRecipients result;
    result.to = keptPeople(candidates, own, seen);
    if (replyAll)
        result.cc = keptPeople(parsePeople(message.text(u"cc")), own, seen);
    return result;
}

// The pattern ^\s*((re|fw|fwd|aw|wg)\s*:\s*)+ taken as one forward scan:
// every prefix that completes moves the cut; nothing is ever read twice.
QString replySubject(QStringView prefix, QStringView subject)
{
    const qsizetype n = subject.size();
    qsizetype at = 0;
    while (at < n && subject[at].isSpace())
        ++at;
    // Stays 0 when no prefix completes, so the subject is then kept whole, leading spaces
    // included.
    qsizetype cut = 0;
    for (;;) {
        qsizetype end = at;
        // Four letters are one more than the longest prefix, enough to rule out a longer word
        // without reading it to its end.
        while (end < n && end - at < 4 && isAsciiLetter(subject[end]))
            ++end;
        if (!isReplyWord(subject.sliced(at, end - at)))
            break;
        while (end < n && subject[end].isSpace())
            ++end;
        if (end >= n || subject[end] != u':')
            break;
        ++end;
        while (end < n && subject[end].isSpace())
            ++end;
        // Moves only once the colon is found, so "Re: Fwd plan" keeps "Fwd plan". For "Re: AW :
        // Plan" the cut goes to 4, then 9, leaving "Plan".
        cut = at = end;
    }
    return prefix.toString() + QStringLiteral(": ") + subject.sliced(cut).toString();
}

QString quotedOriginal(const Record &message, const QDateTime &now)
{
    QString quote = QStringLiteral("\n\n") + QString(32, u'_');
    //: The header of a quoted message, in the reply's text.
    quote += u'\n' + QCoreApplication::translate("Replies", "From: %1").arg(message.text(u"sender"));
    const QString sent = fullTime(message.text(u"received_at"), now, false);
    quote += u'\n' + QCoreApplication::translate("Replies", "Sent: %1").arg(sent);
    quote += u'\n' + QCoreApplication::translate("Replies", "To: %1").arg(message.text(u"recipients"));
    quote += u'\n' + QCoreApplication::translate("Replies", "Subject: %1").arg(message.text(u"subject"));
    quote += QStringLiteral("\n\n") + message.text(u"body");
    return quote;
}

QJsonObject responsePreset(const MailStore &store, const Record &message, QStringView action,
                           const QDateTime &now)
{
    // The title below falls back to Forward in the same way, so a new action must be added in both
    // places.
    const bool forward = action != u"reply" && action != u"reply_all";
    QJsonObject preset;
    preset.insert(QStringLiteral("title"), action == u"reply" ? QCoreApplication::translate("Replies", "Reply")
                                           : action == u"reply_all"
                                               ? QCoreApplication::translate("Replies", "Reply all")
                                               : QCoreApplication::translate("Replies", "Forward"));
    preset.insert(QStringLiteral("mailbox_id"), message.value(u"mailbox_id"));
    ReplyRecipients people;
    // A forward leaves both texts empty, yet the two keys are still written.
    if (!forward)
        people = replyRecipients(message, ownAddresses(store), action == u"reply_all");
    preset.insert(QStringLiteral("recipient"), people.to);
    preset.insert(QStringLiteral("cc"), people.cc);
    // The key is left out, not set empty, for a forward or a message marked live.
    if (!forward && !message.isTrue(u"live"))
        preset.insert(QStringLiteral("reply_to_id"), message.value(u"id"));
    preset.insert(QStringLiteral("subject"),
                  replySubject(forward ? u"Fw" : u"Re", message.text(u"subject")));
    preset.insert(QStringLiteral("body"), quotedOriginal(message, now));
    return preset;
}

QJsonObject newMessagePreset(const QString &address, const QString &mailboxId)
{
    QJsonObject preset;
    preset.insert(QStringLiteral("title"), QCoreApplication::translate("Replies", "New message"));
    if (!mailboxId.isEmpty())
        preset.insert(QStringLiteral("mailbox_id"), mailboxId);
    preset.insert(QStringLiteral("recipient"), address);
    preset.insert(QStringLiteral("subject"), QString());
    preset.insert(QStringLiteral("body"), QString());
    return preset;
}
