/*
 * Connects and removes mailboxes through the service, and checks what a user typed before it is
 * sent. Each mailbox call is a coroutine that awaits callService, and its exceptions pass on to
 * the awaiting caller. The form helpers need no store: imapRequest turns the typed fields into a
 * JSON body, using portOf for both ports, and addImapMailbox posts such a body and then syncs.
 */
#include "accountsapi.h"

#include "errors.h"
#include "mailstore.h"
#include "neverresume.h"
#include "storecall.h"

#include <QCoreApplication>
#include <QPointer>

namespace MailboxApi {

QCoro::Task<QJsonObject> discoverMailbox(MailStore *store, QString address)
{
    const QueryItems query{{QStringLiteral("email"), address.trimmed()}, {QStringLiteral("google"), QStringLiteral("1")}};
    QJsonObject answer = co_await callService(store, "GET", QStringLiteral("/api/native/mailboxes/discover/"), query,
                                              std::nullopt, Call::Discovery);
    co_return answer;
}

QCoro::Task<QUrl> startOAuth(MailStore *store, QString provider)
{
    const QJsonObject answer =
        co_await callService(store, "POST", QStringLiteral("/api/native/oauth/") + provider + QStringLiteral("/start/"),
                             {}, std::nullopt, Call::ProviderStart);
    const QUrl page(answer.value(u"url").toString(), QUrl::StrictMode);
    // Only a web page goes to the browser, whatever the answer holds.
    if (!page.isValid() || (page.scheme() != u"https" && page.scheme() != u"http") || page.host().isEmpty())
        throw AccountError(QCoreApplication::translate("Errors", "Something went wrong. Try again."));
    co_return page;
}

QCoro::Task<void> addImapMailbox(MailStore *store, QJsonObject request)
{
    // The store can be destroyed while the request is under way. The QPointer turns null in that
    // case, so it is checked before sync() is called on the raw pointer.
    QPointer<MailStore> self(store);
    co_await callService(store, "POST", QStringLiteral("/api/native/mailboxes/"), {}, std::move(request),
                         Call::ImapConnect);
    co_await StopIfGone{self};
    co_await store->sync();
}

QCoro::Task<void> removeMailbox(MailStore *store, QJsonValue id)
{
    // A text id becomes part of the path, so it is percent-encoded: "a/b" turns into "a%2Fb" and
    // stays one segment. A numeric id is written in decimal.
    const QString idText = id.isString() ? QString::fromUtf8(QUrl::toPercentEncoding(id.toString()))
                                         : QString::number(id.toInteger());
    // The store is not used after this await, so no QPointer guard is needed here. Unlike
    // addImapMailbox, this starts no sync of its own.
    co_await callService(store, "DELETE", QStringLiteral("/api/native/mailboxes/") + idText + u'/', {}, std::nullopt,
                         Call::MailboxRemoval);
}

} // namespace MailboxApi

bool isPlausibleAddress(QStringView address)
{
    if (address.isEmpty() || address.size() > 254)
        return false;
    qsizetype at = -1;
    for (qsizetype i = 0; i < address.size(); ++i) {
        const QChar c = address[i];
        if (c.isSpace())
            return false;
        if (c == u'@') {
            if (at >= 0)
                return false;
            at = i;
        }
    }
    // Covers both a missing "@" (-1) and one in first place (0), which would leave no local part.
    if (at <= 0)
        return false;
    // A dot with something on both sides of it, after the "@".
    for (qsizetype i = at + 2; i < address.size() - 1; ++i)
        if (address[i] == u'.')
            return true;
    return false;
}

std::optional<int> portOf(const QString &field)
{
    bool ok = false;
    // toInt also reports failure for empty text and for numbers too large for an int.
    const int port = field.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

QJsonObject imapRequest(const ImapForm &form)
{
    const std::optional<int> imapPort = portOf(form.imapPort);
    const std::optional<int> smtpPort = portOf(form.smtpPort);
    // Both ports are checked before the body is built, so the dereferences below always have a
    // value. If both are wrong, the IMAP message is the one shown.
    if (!imapPort)
        throw AccountError(
            QCoreApplication::translate("MailboxApi", "Enter the IMAP port as a number, for example 993."));
    if (!smtpPort)
        throw AccountError(
            QCoreApplication::translate("MailboxApi", "Enter the SMTP port as a number, for example 587."));
    const QString address = form.address.trimmed();
    return {
        {QStringLiteral("address"), address},
        {QStringLiteral("label"), address},
        {QStringLiteral("username"), form.username.trimmed()},
        {QStringLiteral("password"), form.password},
        {QStringLiteral("imap_host"), form.imapHost.trimmed()},
        {QStringLiteral("imap_port"), *imapPort},
        {QStringLiteral("smtp_host"), form.smtpHost.trimmed()},
        {QStringLiteral("smtp_port"), *smtpPort},
        {QStringLiteral("smtp_ssl"), form.smtpSsl},
    };
}
