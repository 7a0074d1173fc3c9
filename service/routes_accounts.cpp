/*
 * Serves the account side of the API: it routes requests for rules, preferences, mailboxes and
 * message AI actions, and it connects and removes mailboxes. A mailbox is connected either in one
 * step, with IMAP settings in a JSON body, or through a simulated provider sign-in. The sign-in
 * takes three calls: startConnection() stores a grant under a random state and returns a link,
 * connectionPage() shows the form for it, and confirmConnection() adds the mailbox and uses the
 * grant up. The grants live in m_grants, and the state alone links the browser form to the
 * account.
 */
#include "connection.h"
#include "database.h"
#include "discovery.h"
#include "routes_accounts.h"
#include "rules.h"
#include "service.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// How long a sign-in link works after startConnection() makes it: 900,000 ms, or 15 minutes.
constexpr qint64 kConnectionMs = 15 * 60 * 1000;
// The form carries just a state and an address, so confirmConnection() refuses larger bodies
// before decoding them.
constexpr qsizetype kFormBytes = 4096;

// The policy has to match connectionHtml(): the body uses an inline style and the form posts to
// this same origin, so both are allowed, while scripts and outside resources are not. Each line
// ends in "\r\n", as Reply::raw() expects.
const QByteArray kFormPageHeaders =
        "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; form-action 'self'\r\n"
        "X-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n";

// Any provider other than "google" is shown as Outlook; providerDomain() makes the same split, so
// a new provider needs a case in both.
QString providerName(const QString &provider)
{
    return provider == u"google"_s ? u"Gmail"_s : u"Outlook"_s;
}

QString providerDomain(const QString &provider)
{
    return provider == u"google"_s ? u"gmail.com"_s : u"outlook.com"_s;
}

// A page of the stand-in sign-in; every outside text is escaped.
QByteArray connectionHtml(const QString &title, const QString &text, const QString &state = {},
                          const QString &address = {})
{
    QString html = u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>"_s + title.toHtmlEscaped()
                   + u"</title></head><body style=\"font-family:sans-serif;max-width:36em;margin:4em auto\"><h1>"_s
                   + title.toHtmlEscaped() + u"</h1><p>"_s + text.toHtmlEscaped() + u"</p>"_s;
    // Without a state the page is a plain notice. Callers leave it out when sending the form again
    // would not help, as on the expired and success pages.
    if (!state.isEmpty()) {
        html += u"<form method=\"post\" action=\"/oauth/grant/\"><input type=\"hidden\" name=\"state\" value=\""_s
                + state.toHtmlEscaped()
                + u"\"><p><label>Mailbox address<br><input name=\"address\" type=\"email\" size=\"40\" value=\""_s
                + address.toHtmlEscaped()
                + u"\"></label></p><p><button type=\"submit\">Allow Pellmora</button></p></form>"_s;
    }
    return (html + u"</body></html>"_s).toUtf8();
}

// The first field of that name wins. A missing field gives an empty string, so callers need a
// single check for both cases.
QString formValue(const QList<std::pair<QString, QString>> &form, const QString &name)
{
    for (const auto &[key, value] : form) {
        if (key == name)
            return value;
    }
    return {};
}

} // namespace

namespace routes {

void discover(const HttpRequest &request, Reply &reply)
{
    const QString address = request.queryValue(u"email"_s).trimmed();
    if (!discovery::isEmailAddress(address)) {
        reply.error(400, u"Enter a valid email address."_s);
        return;
    }
    reply.json(200, discovery::discover(address, request.queryValue(u"google"_s) == u"1"_s));
}

// Answers the request in each case; the result tells the caller whether the mailbox was removed.
// The mailbox and what hangs on it go in one transaction, so a failure halfway cannot leave
// messages without their mailbox.
bool removeMailbox(qint64 mailboxId, qint64 accountId, Reply &reply)
{
    // Also the ownership check: another account's mailbox gets the same 404 as one that does not
    // exist, so the answer does not reveal it.
    const QVariant provider =
            db::scalar(u"SELECT provider FROM mailboxes WHERE id = ? AND account_id = ?"_s, {mailboxId, accountId});
    if (!provider.isValid()) {
        reply.error(404, u"Mailbox not found."_s);
        return false;
    }
    if (provider.toString() == u"pellmora"_s) {
        reply.error(400, u"Your Pellmora mailbox cannot be removed."_s);
        return false;
    }
    const QString mail = u" IN (SELECT id FROM messages WHERE mailbox_id = ?)"_s;
    db::Transaction transaction;
    // These rows are found through the messages of the mailbox, so they must go before the
    // messages do; afterwards the subquery would match nothing and they would stay behind.
    for (const QString &table : {u"attachments"_s, u"message_moves"_s, u"snoozes"_s, u"message_keys"_s})
        db::exec(u"DELETE FROM "_s + table + u" WHERE message_id"_s + mail, {mailboxId});
    // Table names cannot be bound as SQL parameters, so they are joined in from this fixed list,
    // while the mailbox id is bound. A new table with a mailbox_id column needs an entry here.
    for (const QString &table : {u"messages"_s, u"folders"_s, u"provider_folders"_s, u"junk_seen"_s,
                                 u"mailbox_trouble"_s, u"rules"_s, u"imap_settings"_s})
        db::exec(u"DELETE FROM "_s + table + u" WHERE mailbox_id = ?"_s, {mailboxId});
    // Drafts keep their text; they are sent again only from a mailbox that is still there.
    db::exec(u"UPDATE drafts SET mailbox_id = NULL, send_at_ms = NULL WHERE mailbox_id = ? AND account_id = ?"_s,
             {mailboxId, accountId});
    db::exec(u"DELETE FROM mailboxes WHERE id = ?"_s, {mailboxId});
    transaction.commit();
    // Comes after the commit, so the rules are reported as changed once their rows are really
    // gone.
    rules::changed(accountId);
    reply.json(200, QJsonObject{});
    return true;
}

} // namespace routes

// Returns false, with nothing answered, when no route fits the path and method, so the caller can
// go on. True means a handler took the request, even if it answered with an error.
bool Service::serveAccounts(const HttpRequest &request, const Session &session, Reply &reply)
{
    // Fixed shapes with bounded digit runs: no backtracking on the request path.
    static const QRegularExpression rulePath(u"^/api/native/rules/(\\d{1,18})/(run/)?$"_s);
    // At most 18 digits are accepted, and the largest such number is below the qint64 limit of
    // about 9.2 * 10^18, so toLongLong() cannot overflow. A longer id matches no route.
    static const QRegularExpression mailboxPath(u"^/api/native/mailboxes/(\\d{1,18})/$"_s);
    static const QRegularExpression aiPath(u"^/api/native/messages/(\\d{1,18})/(summary|translate)/$"_s);
    const QString &path = request.path;
    const QByteArray &method = request.method;
    const qint64 account = session.accountId;

    if (path == u"/api/native/rules/"_s && method == "GET") {
        routes::listRules(account, reply);
    } else if (path == u"/api/native/rules/"_s && method == "POST") {
        routes::createRule(request, account, reply);
    } else if (const auto rule = rulePath.match(path); rule.hasMatch()) {
        // Group 2 tells the two shapes apart: "/api/native/rules/12/run/" captures "run/" and
        // takes POST, while "/api/native/rules/12/" leaves it empty and takes PATCH or DELETE.
        const qint64 id = rule.captured(1).toLongLong();
        if (rule.capturedLength(2) > 0 && method == "POST")
            routes::runRule(id, account, *m_sorter, reply);
        else if (rule.capturedLength(2) == 0 && method == "PATCH")
            routes::updateRule(id, request, account, reply);
        else if (rule.capturedLength(2) == 0 && method == "DELETE")
            routes::deleteRule(id, account, reply);
        else
            return false;
    } else if (path == u"/api/native/preferences/"_s && method == "GET") {
        routes::getPreferences(account, reply);
    } else if (path == u"/api/native/preferences/"_s && method == "PATCH") {
        routes::patchPreferences(request, account, reply);
    } else if (path == u"/api/native/mailboxes/discover/"_s && method == "GET") {
        routes::discover(request, reply);
    } else if (path == u"/api/native/mailboxes/"_s && method == "GET") {
        bootstrap(session, reply);
    } else if (path == u"/api/native/mailboxes/"_s && method == "POST") {
        addImapMailbox(request, session, reply);
    } else if (const auto box = mailboxPath.match(path); box.hasMatch() && method == "DELETE") {
        routes::removeMailbox(box.captured(1).toLongLong(), account, reply);
    } else if (const auto ai = aiPath.match(path); ai.hasMatch() && method == "POST") {
        // The pattern admits just "summary" and "translate", so the else branch can be nothing but
        // a translation.
        if (ai.captured(2) == u"summary"_s)
            summarizeMessage(ai.captured(1).toLongLong(), request, session, reply);
        else
            translateMessage(ai.captured(1).toLongLong(), request, session, reply);
    } else {
        return false;
    }
    return true;
}

// Checks run before anything is written: the body, the settings, a duplicate address, the mailbox
// limit and last the sign-in. The helpers report a problem as text, and an empty string means
// success.
void Service::addImapMailbox(const HttpRequest &request, const Session &session, Reply &reply)
{
    QJsonObject body;
    if (!readJsonBody(request, reply, &body))
        return;
    connection::ImapRequest imap;
    if (const QString problem = connection::readImapRequest(body, &imap); !problem.isEmpty()) {
        reply.error(400, problem);
        return;
    }
    // Compares within this account, so the same address may be connected to another account. 0
    // means not connected.
    if (connection::mailboxOfAccount(session.accountId, imap.address) != 0) {
        reply.error(409, u"%1 is already connected to your Pellmora account."_s.arg(imap.address));
        return;
    }
    if (db::scalar(u"SELECT COUNT(*) FROM mailboxes WHERE account_id = ?"_s, {session.accountId}).toLongLong()
        >= connection::kMailboxesPerAccount) {
        reply.error(400, u"You can connect at most %1 mailboxes."_s.arg(connection::kMailboxesPerAccount));
        return;
    }
    if (const QString refusal = connection::signIn(imap, m_config.mailboxPassword); !refusal.isEmpty()) {
        reply.error(400, refusal);
        return;
    }
    // All or nothing: the mailbox, its settings and its first mail.
    db::Transaction transaction;
    // An empty label is replaced by the address, so the mailbox has something to show in lists.
    const qint64 mailbox = connection::addConnectedMailbox(session.accountId, imap.address, u"imap"_s,
                                                           imap.label.isEmpty() ? imap.address : imap.label);
    db::exec(u"INSERT INTO imap_settings (mailbox_id, username, imap_host, imap_port, smtp_host, smtp_port, smtp_ssl)"
             " VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
             {mailbox, imap.username, imap.imapHost, imap.imapPort, imap.smtpHost, imap.smtpPort,
              imap.smtpSsl ? 1 : 0});
    transaction.commit();
    reply.json(200, QJsonObject{{u"mailbox"_s, QJsonObject{{u"id"_s, mailbox},
                                                          {u"address"_s, imap.address},
                                                          {u"provider"_s, u"imap"_s}}}});
    // Follows the commit, so requests woken here can already read the new mailbox.
    wakeWaiters({session.accountId});
}

void Service::startConnection(const QString &provider, const Session &session, Reply &reply)
{
    const qint64 now = nowMs();
    // Links that were never used are cleared out here, which keeps m_grants from growing with each
    // abandoned attempt. erase() returns the next entry, so the loop must not advance again after
    // it.
    for (auto it = m_grants.begin(); it != m_grants.end();)
        it = it->expiresMs < now ? m_grants.erase(it) : std::next(it);
    QByteArray state(24, Qt::Uninitialized);
    // fillRange() counts in 32-bit words: 24 bytes are 6 of them. The system generator makes the
    // state unpredictable, which matters because the state stands in for a session in
    // confirmConnection().
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(state.data()), state.size() / 4);
    // 24 bytes give 32 characters, and the URL-safe alphabet lets the key go into the link below
    // without escaping.
    const QString key =
            QString::fromLatin1(state.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // The mailbox id 0 marks a grant for connecting a new mailbox; confirmConnection() turns down
    // grants with another value.
    m_grants.insert(key, Grant{0, now + kConnectionMs, session.accountId, provider});
    reply.json(200, QJsonObject{{u"url"_s, origin() + u"/oauth/grant/?state="_s + key}});
}

// Reads the grant without using it up, so the page can be reloaded until the form is sent.
void Service::connectionPage(const QString &state, Reply &reply)
{
    const Grant grant = m_grants.value(state);
    const QString email = db::scalar(u"SELECT email FROM accounts WHERE id = ?"_s, {grant.accountId}).toString();
    const QString suggested = email.left(email.indexOf(u'@')) + u'@' + providerDomain(grant.provider);
    reply.raw(200, "text/html; charset=utf-8",
              connectionHtml(u"Connect "_s + providerName(grant.provider) + u" to Pellmora"_s,
                             u"This stand-in service signs in to no provider. Allow Pellmora to connect the demo "
                             "mailbox below to "_s
                                     + email + u"; its mail appears in Pellmora in a minute."_s,
                             state, suggested),
              kFormPageHeaders);
}

// Has no session to go by: the account and the provider come from the grant behind the state,
// never from the form. Refusals after the state check leave the grant in place, so the user can
// try again until it expires.
void Service::confirmConnection(const HttpRequest &request, Reply &reply)
{
    if (request.body.size() > kFormBytes) {
        reply.error(413, u"Request too large."_s);
        return;
    }
    const QList<std::pair<QString, QString>> form = decodeQuery(request.body);
    const QString state = formValue(form, u"state"_s);
    const auto it = m_grants.constFind(state);
    // An unknown, used, expired or differently meant state gets the same page. The end() test has
    // to come before the iterator is read.
    if (state.isEmpty() || it == m_grants.cend() || it->mailboxId != 0 || it->expiresMs < nowMs()) {
        reply.raw(404, "text/html; charset=utf-8",
                  connectionHtml(u"Link expired"_s, u"Start again from Pellmora to connect your mailbox."_s),
                  kFormPageHeaders);
        return;
    }
    // A copy, because the grant is removed further down and its account is still needed after
    // that.
    const Grant grant = *it;
    const QString address = formValue(form, u"address"_s).trimmed().toLower();
    const QString title = u"Connect "_s + providerName(grant.provider) + u" to Pellmora"_s;
    if (!discovery::isEmailAddress(address)) {
        // The form comes back with the typed address, cut to 200 characters so a long input is not
        // echoed in full.
        reply.raw(400, "text/html; charset=utf-8",
                  connectionHtml(title, u"Enter a valid email address."_s, state, address.left(200)),
                  kFormPageHeaders);
        return;
    }
    // Decides between three outcomes: the address is new to this account, already connected
    // through the same provider, or connected in another way, which is refused rather than
    // switched over.
    QSqlQuery existing = db::exec(u"SELECT id, provider FROM mailboxes WHERE account_id = ? AND address = ?"_s,
                                  {grant.accountId, address});
    if (existing.next()) {
        if (existing.value(1).toString() != grant.provider) {
            reply.raw(409, "text/html; charset=utf-8",
                      connectionHtml(title, address + u" is already connected to Pellmora in another way."_s,
                                     state, address),
                      kFormPageHeaders);
            return;
        }
        // The same mailbox again: it only gets its rights back.
        db::exec(u"UPDATE mailboxes SET can_modify = 1 WHERE id = ?"_s, {existing.value(0).toLongLong()});
    } else {
        existing.finish();
        // Checked for new mailboxes only, so an account at its limit can still renew the rights of
        // one it has.
        if (db::scalar(u"SELECT COUNT(*) FROM mailboxes WHERE account_id = ?"_s, {grant.accountId}).toLongLong()
            >= connection::kMailboxesPerAccount) {
            reply.raw(400, "text/html; charset=utf-8",
                      connectionHtml(title, u"You can connect at most %1 mailboxes."_s.arg(
                                                    connection::kMailboxesPerAccount)),
                      kFormPageHeaders);
            return;
        }
        db::Transaction transaction;
        connection::addConnectedMailbox(grant.accountId, address, grant.provider, providerName(grant.provider));
        transaction.commit();
    }
    // Makes the link work once: sending the same form again finds no grant and gets the expired
    // page.
    m_grants.remove(state);
    reply.raw(200, "text/html; charset=utf-8",
              connectionHtml(providerName(grant.provider) + u" is connected"_s,
                             address + u" is connected to Pellmora. You can close this window and return to "
                                       "Pellmora; the account appears there in a moment."_s),
              kFormPageHeaders);
    wakeWaiters({grant.accountId});
}
