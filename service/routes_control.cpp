/*
 * Lets a test driver steer the running service through JSON requests under /control/.
 * Service::control reads the body once and then picks a branch by exact path, trailing slash
 * included. Some branches write to the store, such as new accounts and delivered mail; others set
 * state in the Service that later requests meet, such as queued faults, the clock offset and the
 * holds on the sorter and the translator. Where mail is added, wakeWaiters is called for the
 * account once the mail is stored.
 */
#include "database.h"
#include "livefolders.h"
#include "mailstore.h"
#include "rules.h"
#include "seed.h"
#include "service.h"
#include "translate.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

qint64 mailboxForAddress(const QString &address)
{
    return db::scalar(u"SELECT id FROM mailboxes WHERE address = ? ORDER BY id LIMIT 1"_s,
                      {address.trimmed().toLower()})
            .toLongLong();
}

// A provider folder id (or sentinel) of the mailbox names its store; anything else is a store key.
QString storeFolder(qint64 mailboxId, const QString &folder)
{
    // An unknown name passes through unchanged, so "inbox" stays "inbox" unless findFolder knows
    // it as a provider folder of this mailbox.
    const std::optional<live::Folder> provider = live::findFolder(mailboxId, folder);
    return provider ? provider->store : folder;
}

} // namespace

void Service::control(const HttpRequest &request, Reply &reply)
{
    QJsonObject body;
    if (!readJsonBody(request, reply, &body))
        return;
    const QString &path = request.path;

    if (path == u"/control/fault/"_s) {
        Fault fault;
        fault.path = body.value(u"path"_s).toString();
        fault.remaining = body.value(u"count"_s).toInt(1);
        fault.status = body.value(u"status"_s).toInt(0);
        // contains() tells an omitted body, which gets the stock error, from one given as an empty
        // string, which stays empty.
        fault.body = body.contains(u"body"_s) ? body.value(u"body"_s).toString().toUtf8()
                                             : QByteArray(R"({"error":"Injected failure."})");
        fault.contentType = body.value(u"content_type"_s).toString(u"application/json"_s).toUtf8();
        // The request gives seconds and the fault keeps milliseconds: 1.5 becomes 1500, and a
        // fraction of a millisecond is cut off.
        fault.stallMs = int(body.value(u"stall"_s).toDouble(0) * 1000);
        fault.drop = body.value(u"drop"_s).toBool(false);
        if (fault.path.isEmpty() || fault.remaining < 1) {
            reply.error(400, u"A fault needs a path and a positive count."_s);
            return;
        }
        m_faults.append(fault);
        reply.json(200, QJsonObject{});
    } else if (path == u"/control/echo/"_s) {
        // Pairs in an array can carry a repeated key more than once; a JSON object would keep one
        // value per key.
        QJsonArray items;
        for (const auto &[key, value] : request.query)
            items.append(QJsonArray{key, value});
        reply.json(200, QJsonObject{{u"query"_s, items}});
    } else if (path == u"/control/clear/"_s) {
        m_faults.clear();
        reply.json(200, QJsonObject{});
    } else if (path == u"/control/expire/"_s) {
        const qint64 account = mail::accountIdForEmail(body.value(u"email"_s).toString());
        if (account == 0) {
            reply.error(404, u"No such account."_s);
            return;
        }
        db::exec(u"DELETE FROM tokens WHERE account_id = ?"_s, {account});
        reply.json(200, QJsonObject{});
    } else if (path == u"/control/deliver/"_s) {
        const qint64 mailbox = mailboxForAddress(body.value(u"to"_s).toString());
        if (mailbox == 0) {
            reply.error(404, u"No such mailbox."_s);
            return;
        }
        mail::NewMessage message;
        message.mailboxId = mailbox;
        message.folder = storeFolder(mailbox, body.value(u"folder"_s).toString(u"inbox"_s));
        message.sender = body.value(u"from"_s).toString(u"Pellmora Tester <tester@pellmora.test>"_s);
        message.recipients = body.value(u"recipients"_s).toString(body.value(u"to"_s).toString());
        message.cc = body.value(u"cc"_s).toString();
        message.subject = body.value(u"subject"_s).toString();
        message.body = body.value(u"body"_s).toString();
        message.html = body.value(u"html"_s).toString();
        message.isRead = body.value(u"is_read"_s).toBool(false);
        message.flagged = body.value(u"flagged"_s).toBool(false);
        message.thread = body.value(u"thread"_s).toString();
        for (const QJsonValue &value : body.value(u"attachments"_s).toArray()) {
            const QJsonObject file = value.toObject();
            message.attachments.append({file.value(u"name"_s).toString(), file.value(u"type"_s).toString(),
                                        QByteArray::fromBase64(file.value(u"data"_s).toString().toLatin1())});
        }
        // Stored as the rules leave it, once they have judged; other requests go on meanwhile.
        const qint64 account = mail::accountOfMailbox(mailbox);
        // judge() takes a list, here of one message, so the verdict wanted is the first. The
        // lambda keeps its own copies of message and reply because it may run after control() has
        // returned, and it is mutable because it edits that message.
        m_sorter->judge({message}, [this, reply, message, account](const QList<rules::Verdict> &verdicts) mutable {
            try {
                const rules::Verdict &verdict = verdicts.first();
                message.isRead = verdict.isRead;
                message.flagged = verdict.flagged;
                message.folder = verdict.folder;
                // The message and the rule record are committed together. If either step throws,
                // the transaction object is already destroyed when the handler below answers 500,
                // so neither is kept.
                db::Transaction transaction;
                const qint64 id = mail::insertMessage(message);
                rules::record(verdict);
                transaction.commit();
                reply.json(200, QJsonObject{{u"id"_s, id}});
                // Comes after the commit, so that a woken wait finds the message already stored.
                wakeWaiters({account});
            } catch (const std::exception &failure) {
                std::fprintf(stderr, "pellmora-service: %s\n", failure.what());
                reply.error(500, storageFailedText());
            }
        });
    } else if (path == u"/control/account/"_s) {
        const QString email = body.value(u"email"_s).toString().trimmed().toLower();
        const QString password = body.value(u"password"_s).toString();
        if (email.isEmpty() || password.isEmpty()) {
            reply.error(400, u"Enter your email and password."_s);
            return;
        }
        if (mail::accountIdForEmail(email) != 0) {
            reply.error(409, u"That account already exists."_s);
            return;
        }
        // One transaction spans the account, its mailboxes and their folders, so a failure halfway
        // leaves no partial account.
        db::Transaction transaction;
        const qint64 account = mail::createAccount(email, password, m_config.pbkdf2Iterations);
        // A missing, empty or non-array value gives an empty array here, and the account then gets
        // a single pellmora mailbox at its own email address.
        const QJsonArray boxes = body.value(u"mailboxes"_s).toArray();
        if (boxes.isEmpty())
            mail::addMailbox(account, email, u"pellmora"_s, u"Pellmora"_s);
        for (const QJsonValue &value : boxes) {
            const QJsonObject box = value.toObject();
            const qint64 id = mail::addMailbox(account, box.value(u"address"_s).toString(email),
                                               box.value(u"provider"_s).toString(u"pellmora"_s),
                                               box.value(u"label"_s).toString(), box.value(u"signature"_s).toString());
            if (!box.value(u"can_modify"_s).toBool(true))
                db::exec(u"UPDATE mailboxes SET can_modify = 0 WHERE id = ?"_s, {id});
            for (const QJsonValue &folder : box.value(u"folders"_s).toArray())
                mail::addFolder(id, folder.toString());
            for (const QJsonValue &value : box.value(u"provider_folders"_s).toArray()) {
                const QJsonObject folder = value.toObject();
                const QString folderId = folder.value(u"id"_s).toString();
                live::addFolder(id, folderId, folder.value(u"name"_s).toString(folderId),
                                folder.value(u"role"_s).toString());
            }
        }
        transaction.commit();
        reply.json(200, QJsonObject{{u"id"_s, account}});
    } else if (path == u"/control/clock/"_s) {
        const double seconds = body.value(u"advance"_s).toDouble(0);
        // An advance of 0 leaves the offset as it is. The cap of ten 365-day years, 315,360,000
        // seconds, holds for one request and not for the running total.
        if (seconds < 0 || seconds > 10.0 * 365 * 24 * 3600) {
            reply.error(400, u"The clock only moves forward."_s);
            return;
        }
        // Offsets add up: two advances of 60 move the clock by 120000 ms. The offset has to change
        // before the two calls below, which act on what has become due.
        m_clockOffsetMs += qint64(seconds * 1000);
        wakeDueSnoozes();
        deliverDueDrafts();
        reply.json(200, QJsonObject{{u"now"_s, db::isoUtc(QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC))}});
    } else if (path == u"/control/bulk/"_s) {
        const qint64 mailbox = mailboxForAddress(body.value(u"to"_s).toString());
        const int count = body.value(u"count"_s).toInt(0);
        if (mailbox == 0 || count < 1 || count > 1000000) {
            reply.error(400, u"Bulk delivery needs a known mailbox and a positive count."_s);
            return;
        }
        // Goes straight to seed::bulkInsert; unlike a single delivery, this branch does not ask
        // m_sorter for a verdict first.
        const auto [first, last] =
                seed::bulkInsert(mailbox, count, storeFolder(mailbox, body.value(u"folder"_s).toString(u"inbox"_s)));
        reply.json(200, QJsonObject{{u"first_id"_s, first}, {u"last_id"_s, last}});
        wakeWaiters({mail::accountOfMailbox(mailbox)});
    } else if (path == u"/control/mailbox/"_s) {
        const qint64 mailbox = mailboxForAddress(body.value(u"address"_s).toString());
        const double delay = body.value(u"delay"_s).toDouble(0);
        if (mailbox == 0 || delay < 0 || delay > 600) {
            reply.error(400, u"Trouble needs a known mailbox and a delay of 0 to 600 seconds."_s);
            return;
        }
        const bool fail = body.value(u"fail"_s).toBool(false);
        // All the settings are written each time, so a field left out goes back to 0. fail also
        // turns on fail_search: a true fail stores 1 and 1, while a true fail_search alone stores
        // 0 and 1. A delay of 2.5 is kept as 2500.
        db::exec(u"INSERT OR REPLACE INTO mailbox_trouble (mailbox_id, delay_ms, fail_browse, fail_search)"
                 " VALUES (?, ?, ?, ?)"_s,
                 {mailbox, int(delay * 1000), fail ? 1 : 0, fail || body.value(u"fail_search"_s).toBool(false) ? 1 : 0});
        reply.json(200, QJsonObject{{u"mailbox_id"_s, mailbox}});
    } else if (path == u"/control/rules/"_s) {
        const bool hold = body.value(u"hold"_s).toBool(false);
        // Read before hold() is called, because releasing the sorter may let the waiting work go
        // on and change the count.
        const qsizetype waiting = m_sorter->waiting();
        m_sorter->hold(hold);
        reply.json(200, QJsonObject{{u"hold"_s, hold}, {u"waiting"_s, waiting}});
    } else if (path == u"/control/translator/"_s) {
        const double hold = body.value(u"hold"_s).toDouble(0);
        if (hold < 0 || hold > 600) {
            reply.error(400, u"Hold translations for 0 to 600 seconds."_s);
            return;
        }
        // The translator may not exist before the first translation, so it is made here to give
        // the hold something to apply to.
        if (!m_translator)
            m_translator = new Translator(this);
        m_translator->setHoldMs(int(hold * 1000));
        reply.json(200, QJsonObject{{u"hold"_s, hold}});
    } else if (path == u"/control/cookie/"_s) {
        // Sets a cookie and echoes the Cookie header it was sent: shows whether a client keeps cookies.
        const QJsonObject echo{{u"cookie"_s, QString::fromLatin1(request.header("cookie"))}};
        reply.raw(200, "application/json", QJsonDocument(echo).toJson(QJsonDocument::Compact),
                  "Set-Cookie: pellmora_probe=1; Path=/; Max-Age=3600\r\n");
    } else {
        reply.error(404, u"Not found."_s);
    }
}
