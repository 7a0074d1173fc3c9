/*
 * Signs accounts in and out, lists an account's mailboxes and edits a mailbox's signature and
 * group. Sign-in runs in two halves: login checks the request and the throttle, parks the attempt
 * in m_logins under a fresh key and gives the slow password hash to a worker in m_hashers.
 * finishLogin is then queued back to the Service's own thread, takes the parked entry and sends
 * the answer. The mailbox routes share mailboxRecords, so an update returns the same record shape
 * as the bootstrap.
 */
#include "auth.h"
#include "database.h"
#include "limits.h"
#include "mailstore.h"
#include "service.h"

#include <QDateTime>
#include <QJsonArray>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
const QString kIncorrect = u"Incorrect email or password."_s;
const QString kTooManyAttempts = u"Too many sign-in attempts. Try again in a few minutes."_s;
// Sign-ins waiting for their password check; beyond this the service is busy.
constexpr qsizetype kMaxPendingLogins = 32;
} // namespace

void Service::login(const HttpRequest &request, Reply &reply)
{
    QJsonObject body;
    if (!readJsonBody(request, reply, &body))
        return;
    // The address is trimmed and lowered before it serves as throttle and lookup key, so spellings
    // that differ in case share one count of failures. The password is taken exactly as sent.
    const QString email = body.value(u"email"_s).toString().trimmed().toLower();
    const QString password = body.value(u"password"_s).toString();
    if (email.isEmpty() || password.isEmpty()) {
        reply.error(400, u"Enter your email and password."_s);
        return;
    }
    const QString client = request.peer.toString();
    // System time is passed here and in finishLogin, not nowMs(), so the offset set through the
    // control clock is not added to the throttle's times.
    if (!m_throttle.allows(email, client, QDateTime::currentMSecsSinceEpoch())) {
        reply.error(429, kTooManyAttempts);
        return;
    }
    if (m_logins.size() >= kMaxPendingLogins) {
        reply.error(503, u"The service is busy. Try again."_s);
        return;
    }

    QSqlQuery row = db::exec(
            u"SELECT id, email, password_hash, password_salt, password_iterations FROM accounts"
            " WHERE email = ?"_s,
            {email});
    // Account id 0 marks an unknown address until a row is found. The device label is cut to 200
    // characters before it is kept.
    PendingLogin pending{reply, email, client, 0, {}, body.value(u"device"_s).toString().left(200)};
    std::optional<auth::PasswordHash> stored;
    if (row.next()) {
        pending.accountId = row.value(0).toLongLong();
        pending.canonical = row.value(1).toString();
        stored = auth::PasswordHash{row.value(2).toByteArray(), row.value(3).toByteArray(), row.value(4).toInt()};
    }
    row.finish();

    const quint64 key = m_nextLogin++;
    m_logins.insert(key, pending);
    const int iterations = m_config.pbkdf2Iterations;
    m_hashers.start([this, key, password, stored, iterations]() {
        bool matches = false;
        // An exception must not escape from a pool job. A check that throws counts as a mismatch,
        // and finishLogin is still queued, so the pending place is freed.
        try {
            if (stored)
                matches = auth::verifyPassword(password, *stored);
            else // the same work as a real check, so unknown addresses are not told apart by timing
                auth::hashPassword(password, iterations);
        } catch (const std::exception &) {
            matches = false;
        }
        // A queued call runs in the thread this object lives in, which keeps m_logins, m_throttle
        // and the token insert off the worker threads.
        QMetaObject::invokeMethod(this, [this, key, matches]() { finishLogin(key, matches); }, Qt::QueuedConnection);
    });
}

void Service::finishLogin(quint64 key, bool passwordMatches)
{
    // take() removes the entry, which frees one of the 32 places login counts.
    PendingLogin pending = m_logins.take(key);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // An unknown address and a wrong password get the same status and text, and both count as
    // failures.
    if (!passwordMatches || pending.accountId == 0) {
        m_throttle.failed(pending.email, pending.client, now);
        pending.reply.error(400, kIncorrect);
        return;
    }
    m_throttle.succeeded(pending.email);
    const QString token = auth::newToken();
    try {
        // The table gets a hash of the token; the token itself goes out in the reply below and is
        // not stored by this insert.
        db::exec(u"INSERT INTO tokens (account_id, token_hash, device, created_at) VALUES (?, ?, ?, ?)"_s,
                 {pending.accountId, auth::tokenHash(token), pending.device, db::nowIso()});
    } catch (const std::exception &) {
        pending.reply.error(500, storageFailedText());
        return;
    }
    pending.reply.json(200, QJsonObject{{u"token"_s, token}, {u"email"_s, pending.canonical}});
}

void Service::logout(const Session &session, Reply &reply)
{
    // Matches the hash of this session's token, so the account's other sign-ins stay valid.
    db::exec(u"DELETE FROM tokens WHERE token_hash = ?"_s, {session.tokenHash});
    reply.json(200, QJsonObject{});
}

namespace {

// Mailbox records as the bootstrap lists them: every mailbox of the account, or only the one given.
QJsonArray mailboxRecords(qint64 accountId, qint64 onlyMailbox = 0)
{
    // The count covers unread junk above the last id in junk_seen, or above 0 when there is no
    // record: with last_id 40 and unread junk ids 38, 41 and 45 it is 2. onlyMailbox is bound
    // twice, and its default 0 switches the filter off.
    QSqlQuery rows = db::exec(
            u"SELECT b.id, b.address, b.label, b.provider, b.can_modify, b.last_error, b.grp, b.signature,"
            " (SELECT COUNT(*) FROM messages m WHERE m.mailbox_id = b.id AND m.folder = 'junk'"
            "  AND m.is_read = 0 AND m.id > COALESCE((SELECT j.last_id FROM junk_seen j WHERE j.mailbox_id = b.id), 0))"
            " FROM mailboxes b WHERE b.account_id = ? AND (? = 0 OR b.id = ?) ORDER BY b.position, b.id"_s,
            {accountId, onlyMailbox, onlyMailbox});
    QJsonArray mailboxes;
    auto nullable = [](const QVariant &value) {
        return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
    };
    while (rows.next()) {
        mailboxes.append(QJsonObject{
                {u"id"_s, rows.value(0).toLongLong()},
                {u"address"_s, rows.value(1).toString()},
                {u"label"_s, rows.value(2).toString()},
                {u"provider"_s, rows.value(3).toString()},
                {u"can_modify"_s, rows.value(4).toInt() != 0},
                {u"last_error"_s, nullable(rows.value(5))},
                {u"junk_unread"_s, rows.value(8).toLongLong()},
                {u"group"_s, nullable(rows.value(6))},
                {u"signature"_s, rows.value(7).toString()},
        });
    }
    return mailboxes;
}

} // namespace

void Service::bootstrap(const Session &session, Reply &reply)
{
    reply.json(200, QJsonObject{{u"mailboxes"_s, mailboxRecords(session.accountId)}});
}

void Service::updateMailbox(qint64 mailboxId, const HttpRequest &request, const Session &session, Reply &reply)
{
    QJsonObject body;
    if (!readJsonBody(request, reply, &body))
        return;
    if (!mail::mailboxBelongsTo(mailboxId, session.accountId)) {
        reply.error(404, u"Mailbox not found."_s);
        return;
    }
    // Members other than these are ignored, so older and newer clients can share the route.
    db::Transaction transaction; // nothing is kept when one member is refused
    // A missing signature is left unchanged, while null passes the type check and reads as empty
    // text.
    if (const QJsonValue signature = body.value(u"signature"_s); !signature.isUndefined()) {
        if (!signature.isString() && !signature.isNull()) {
            reply.error(400, u"The signature must be text."_s);
            return;
        }
        const QString text = signature.toString();
        if (text.size() > limits::kSignatureChars) {
            reply.error(400, u"The signature is too long (at most %1 characters)."_s.arg(limits::kSignatureChars));
            return;
        }
        db::exec(u"UPDATE mailboxes SET signature = ? WHERE id = ? AND account_id = ?"_s,
                 {text, mailboxId, session.accountId});
    }
    // An empty group (or null) takes the mailbox out of its group.
    if (const QJsonValue group = body.value(u"group"_s); !group.isUndefined()) {
        constexpr qsizetype kGroupChars = 60;
        if (!group.isString() && !group.isNull()) {
            reply.error(400, u"The group must be text."_s);
            return;
        }
        // Trimming comes before the length check, so outer spaces do not count towards the 60 and
        // a name made of spaces becomes empty.
        const QString name = group.toString().trimmed();
        if (name.size() > kGroupChars) {
            reply.error(400, u"The group name is too long (at most %1 characters)."_s.arg(kGroupChars));
            return;
        }
        // NULLIF turns an empty name into NULL, which mailboxRecords then lists as a JSON null.
        db::exec(u"UPDATE mailboxes SET grp = NULLIF(?, '') WHERE id = ? AND account_id = ?"_s,
                 {name, mailboxId, session.accountId});
    }
    transaction.commit();
    // first() needs a non-empty array, which the ownership check above provides for. The record is
    // read after the updates, so it shows the stored values.
    reply.json(200, QJsonObject{{u"mailbox"_s, mailboxRecords(session.accountId, mailboxId).first()}});
}
