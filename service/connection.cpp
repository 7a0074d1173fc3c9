/*
 * Checks the JSON body of an IMAP mailbox request, answers the sign-in in place of real mail
 * servers, and stores the mailbox with its sample mail. readImapRequest() and signIn() both return
 * an empty string for success and otherwise the text of the refusal. signIn() compares host names
 * as they stand, so it relies on the lower case that readImapRequest() gives them.
 * mailboxOfAccount() looks an address up, and addConnectedMailbox() writes the mailbox first
 * because the folders and messages need its id.
 */
#include "connection.h"

#include "database.h"
#include "discovery.h"
#include "livefolders.h"
#include "mailstore.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace connection {

namespace {

constexpr qsizetype kLabelChars = 200;
constexpr qsizetype kUsernameChars = 320;
constexpr qsizetype kPasswordChars = 1024;

// A port as an integer or a text of digits, 1 to 65535; 0 when it is neither.
int portOf(const QJsonValue &value)
{
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. The comparison with the cast value refuses fractions: 993.5 becomes 993, which
    // differs, so the result is 0.
    if (value.isDouble()) {
        const double d = value.toDouble();
        return d >= 1 && d <= 65535 && d == double(int(d)) ? int(d) : 0;
    }
    const QString text = value.toString().trimmed();
    // Five characters are enough for 65535, and the limit keeps toInt() from overflowing. Leading
    // zeros count towards it: "00993" gives 993, "000993" gives 0.
    if (text.isEmpty() || text.size() > 5)
        return 0;
    // Letting ASCII digits alone through refuses signs, which toInt() would accept. The largest
    // value left is 99999, which the range check below turns into 0.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    const int port = text.toInt();
    return port >= 1 && port <= 65535 ? port : 0;
}

// Text members: absent counts as empty, anything else that is not text is refused.
bool textOf(const QJsonObject &body, const QString &key, QString *out)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull()) {
        out->clear();
        return true;
    }
    // On this path *out keeps its earlier value, so callers must look at the result before using
    // the text.
    if (!value.isString())
        return false;
    *out = value.toString();
    return true;
}

struct Sample
{
    // These point at string literals, which live as long as the program, so nothing has to be
    // freed.
    const char16_t *sender;
    const char16_t *subject;
    const char16_t *body;
    // Age relative to the moment the mailbox is connected. It also decides whether the message
    // starts out as read.
    int hoursAgo;
};

const Sample kSamples[] = {
    {u"Mara Lindqvist <mara.lindqvist@fjordline.example>", u"Ferry times for the long weekend",
     u"Hi!\n\nThe ferry leaves at 07:40 on Friday and the return is at 18:15 on Monday. I booked a cabin for "
     "the four of us, so nobody needs to sit in the lounge all night. Could you bring the picnic blanket and "
     "the card games? Let me know by Wednesday if the times work for you.\n\nMara",
     3},
    {u"Northwind Books <orders@northwind-books.example>", u"Your order has shipped",
     u"Your order 48213 has left our warehouse. It contains two books and should arrive within three working "
     "days. You can follow the parcel with the tracking number NW-48213-DE. Thank you for shopping with us.",
     27},
    {u"Tomás Herrera <tomas.herrera@estudio-herrera.example>", u"Notes from Tuesday's review",
     u"Thanks for the review on Tuesday. We agreed to move the launch to the second week of March. Priya "
     "will update the budget sheet before Friday. The design team needs the final copy by the end of the "
     "month. I will send the revised plan once the numbers are in.",
     52},
};

} // namespace

// Checks run in a fixed order and stop at the first failure, so the user sees one problem at a
// time. The work is done on a local copy and *out is assigned at the very end; a refused request
// leaves the caller's struct unchanged.
QString readImapRequest(const QJsonObject &body, ImapRequest *out)
{
    ImapRequest r;
    // isEmailAddress() refuses white space, so the address is trimmed before the check. An absent
    // address arrives as empty text and is refused there too.
    if (!textOf(body, u"address"_s, &r.address) || !discovery::isEmailAddress(r.address.trimmed()))
        return u"Enter a valid email address."_s;
    // mailboxOfAccount() searches for the lower-case form, so the address has to be brought to the
    // same form here.
    r.address = r.address.trimmed().toLower();
    if (!textOf(body, u"label"_s, &r.label))
        return u"The label must be text."_s;
    r.label = r.label.trimmed();
    if (r.label.size() > kLabelChars)
        return u"The label is too long (at most %1 characters)."_s.arg(kLabelChars);
    if (!textOf(body, u"username"_s, &r.username) || r.username.trimmed().isEmpty())
        return u"Enter the username for this mailbox."_s;
    r.username = r.username.trimmed();
    if (r.username.size() > kUsernameChars)
        return u"The username is too long (at most %1 characters)."_s.arg(kUsernameChars);
    // Unlike the other text fields, the password is not trimmed: spaces at its ends count as part
    // of it.
    if (!textOf(body, u"password"_s, &r.password) || r.password.isEmpty())
        return u"Enter the password for this mailbox."_s;
    if (r.password.size() > kPasswordChars)
        return u"The password is too long (at most %1 characters)."_s.arg(kPasswordChars);
    if (!textOf(body, u"imap_host"_s, &r.imapHost) || !discovery::isHostName(r.imapHost.trimmed()))
        return u"Enter the IMAP server as a host name, for example imap.example.com."_s;
    r.imapHost = r.imapHost.trimmed().toLower();
    // A missing port also yields 0 and is refused, so the defaults in ImapRequest do not fill in
    // for the client.
    r.imapPort = portOf(body.value(u"imap_port"_s));
    if (r.imapPort == 0)
        return u"The IMAP port must be a number from 1 to 65535."_s;
    if (!textOf(body, u"smtp_host"_s, &r.smtpHost) || !discovery::isHostName(r.smtpHost.trimmed()))
        return u"Enter the SMTP server as a host name, for example smtp.example.com."_s;
    r.smtpHost = r.smtpHost.trimmed().toLower();
    r.smtpPort = portOf(body.value(u"smtp_port"_s));
    if (r.smtpPort == 0)
        return u"The SMTP port must be a number from 1 to 65535."_s;
    // toBool(false) would quietly read the text "true" or the number 1 as false, so other types
    // are refused first. Absent or null means false.
    const QJsonValue ssl = body.value(u"smtp_ssl"_s);
    if (!ssl.isUndefined() && !ssl.isNull() && !ssl.isBool())
        return u"Send smtp_ssl as true or false."_s;
    r.smtpSsl = ssl.toBool(false);
    *out = r;
    return {};
}

// The order decides which message is shown: unreachable hosts come first, then a port that does
// not fit the SSL choice, then the password. A wrong password for an unreachable host is therefore
// reported as a connection problem.
QString signIn(const ImapRequest &request, const QString &demoPassword)
{
    // Hosts under the reserved ".invalid" domain stand for servers that cannot be reached.
    if (request.imapHost.endsWith(u".invalid"_s))
        return u"Could not reach the IMAP server %1 on port %2. Check the server name and port."_s.arg(
                request.imapHost)
                .arg(request.imapPort);
    if (request.smtpHost.endsWith(u".invalid"_s))
        return u"Could not reach the SMTP server %1 on port %2. Check the server name and port."_s.arg(
                request.smtpHost)
                .arg(request.smtpPort);
    // The two well-known submission ports speak one way each.
    if (request.smtpPort == 465 && !request.smtpSsl)
        return u"The SMTP server on port 465 expects SSL from the start. Turn on \"SMTP uses SSL\"."_s;
    if (request.smtpPort == 587 && request.smtpSsl)
        return u"The SMTP server on port 587 does not start with SSL. Turn off \"SMTP uses SSL\" or use port 465."_s;
    if (request.password != demoPassword)
        return u"The server refused the username or password. If your provider asks for an app password, "
               "create one and enter it here."_s;
    return {};
}

qint64 mailboxOfAccount(qint64 accountId, const QString &address)
{
    // The mailboxes table does not force addresses to be unique, so the lowest id is taken to keep
    // the answer stable. Without a row, scalar() returns an invalid QVariant, which converts to 0.
    return db::scalar(u"SELECT id FROM mailboxes WHERE account_id = ? AND address = ? ORDER BY id LIMIT 1"_s,
                      {accountId, address.trimmed().toLower()})
            .toLongLong();
}

qint64 addConnectedMailbox(qint64 accountId, const QString &address, const QString &provider, const QString &label)
{
    const qint64 mailbox = mail::addMailbox(accountId, address, provider, label);
    live::ensureFolders(mailbox);
    // Read once, so the samples lie exactly 24 and 25 hours apart.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const Sample &sample : kSamples) {
        mail::NewMessage message;
        message.mailboxId = mailbox;
        message.sender = QString::fromUtf16(sample.sender);
        message.recipients = address;
        message.subject = QString::fromUtf16(sample.subject);
        message.body = QString::fromUtf16(sample.body);
        // The LL suffix keeps the product in 64 bits. For 27 hours it is -97200 seconds, a time in
        // the past.
        message.receivedAt = now.addSecs(-3600LL * sample.hoursAgo);
        // With ages of 3, 27 and 52 hours, the first sample stays unread and the other two count
        // as read.
        message.isRead = sample.hoursAgo > 24;
        mail::insertMessage(message);
    }
    return mailbox;
}

} // namespace connection
