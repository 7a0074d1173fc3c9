#pragma once

#include <QJsonObject>
#include <QString>

// Connecting mailboxes to an account. The stand-in reaches no provider: a sign-in
// is checked against the service's configured demo password, and a connected
// mailbox gets a few messages of demo mail.
namespace connection {

inline constexpr qint64 kMailboxesPerAccount = 50;

struct ImapRequest
{
    QString address;
    QString label;
    QString username;
    QString password;
    QString imapHost;
    int imapPort = 993;
    QString smtpHost;
    int smtpPort = 587;
    bool smtpSsl = false;
};

// Reads and checks the body of an IMAP mailbox request; the refusal text when it is
// not usable, else empty.
QString readImapRequest(const QJsonObject &body, ImapRequest *out);
// What the simulated servers answer to the sign-in: empty when accepted.
QString signIn(const ImapRequest &request, const QString &demoPassword);

// The account's mailbox with this address, or 0.
qint64 mailboxOfAccount(qint64 accountId, const QString &address);
// Adds a mailbox with its provider's folders and some demo mail; caller holds a transaction.
qint64 addConnectedMailbox(qint64 accountId, const QString &address, const QString &provider, const QString &label);

} // namespace connection
