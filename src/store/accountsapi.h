#pragma once

#include "records.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

class MailStore;

// The service calls that connect and remove mailboxes. Refusals throw
// AccountError with the service's text; no answer throws TimedOut or
// NetworkFailure.
namespace MailboxApi {

// What kind of mailbox an address is: provider, oauth, IMAP and SMTP proposals, help.
QCoro::Task<QJsonObject> discoverMailbox(MailStore *store, QString address);
// The provider's sign-in page for a new mailbox; only a web address is returned.
QCoro::Task<QUrl> startOAuth(MailStore *store, QString provider);
// Connects an IMAP mailbox and waits for the full sync that brings it in.
QCoro::Task<void> addImapMailbox(MailStore *store, QJsonObject request);
QCoro::Task<void> removeMailbox(MailStore *store, QJsonValue id);

} // namespace MailboxApi

// The typed fields of the password page.
struct ImapForm
{
    QString address;
    QString username;
    QString password;
    QString imapHost;
    QString imapPort;
    QString smtpHost;
    QString smtpPort;
    bool smtpSsl = false;
};

// One "@", no white space, a dot after the "@", at most 254 characters; a
// scan in one pass, whatever the length.
bool isPlausibleAddress(QStringView address);
// A port field trimmed and read as a number from 1 to 65535.
std::optional<int> portOf(const QString &field);
// The request body: every key present, texts trimmed except the password.
// Throws AccountError for a port that is not a number.
QJsonObject imapRequest(const ImapForm &form);
