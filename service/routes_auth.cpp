#include "auth.h"
#include "database.h"
#include "service.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

void Service::login(const HttpRequest &request, Reply &reply)
{
    QJsonObject body;
    if (!readJsonBody(request, reply, &body))
        return;
    const QString email = body.value(u"email"_s).toString().trimmed().toLower();
    const QString password = body.value(u"password"_s).toString();
    if (email.isEmpty() || password.isEmpty()) {
        reply.error(400, u"Enter your email and password."_s);
        return;
    }

    QSqlQuery row = db::exec(
            u"SELECT id, email, password_hash, password_salt, password_iterations FROM accounts"
            " WHERE email = ?"_s,
            {email});
    bool ok = false;
    qint64 accountId = 0;
    QString canonical;
    if (row.next()) {
        accountId = row.value(0).toLongLong();
        canonical = row.value(1).toString();
        ok = auth::verifyPassword(password, {row.value(2).toByteArray(), row.value(3).toByteArray(),
                                             row.value(4).toInt()});
    } else {
        // Spend the same work as a real check so unknown addresses are not told apart by timing.
        auth::hashPassword(password, m_config.pbkdf2Iterations);
    }
    if (!ok) {
        reply.error(400, u"Incorrect email or password."_s);
        return;
    }

    const QString token = auth::newToken();
    db::exec(u"INSERT INTO tokens (account_id, token_hash, device, created_at) VALUES (?, ?, ?, ?)"_s,
             {accountId, auth::tokenHash(token), body.value(u"device"_s).toString().left(200),
              db::nowIso()});
    reply.json(200, QJsonObject{{u"token"_s, token}, {u"email"_s, canonical}});
}

void Service::logout(const Session &session, Reply &reply)
{
    db::exec(u"DELETE FROM tokens WHERE token_hash = ?"_s, {session.tokenHash});
    reply.json(200, QJsonObject{});
}

void Service::bootstrap(const Session &session, Reply &reply)
{
    QSqlQuery rows = db::exec(
            u"SELECT b.id, b.address, b.label, b.provider, b.can_modify, b.last_error, b.grp, b.signature,"
            " (SELECT COUNT(*) FROM messages m WHERE m.mailbox_id = b.id AND m.folder = 'junk'"
            "  AND m.is_read = 0)"
            " FROM mailboxes b WHERE b.account_id = ? ORDER BY b.position, b.id"_s,
            {session.accountId});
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
    reply.json(200, QJsonObject{{u"mailboxes"_s, mailboxes}});
}
