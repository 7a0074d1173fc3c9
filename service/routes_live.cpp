/*
 * Lets a client browse the folders of a connected mailbox and act on single messages, answering
 * from the local tables. A request first proves that the mailbox belongs to the account, then
 * finds the folder and, except when listing, the message in it; changes go on to browseAction. A
 * row in mailbox_trouble can delay these answers or make browsing fail, so replies that should
 * show the delay go through answerAfter. The last handler records how far an account has seen its
 * junk.
 */
#include "database.h"
#include "livefolders.h"
#include "mailstore.h"
#include "service.h"

#include <QJsonArray>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLivePageSize = 30;

struct LiveBox
{
    qint64 id = 0;
    QString address;
    bool canModify = true;
};

// On failure the 404 has already been sent, so a caller that gets nothing must return without
// answering again.
std::optional<LiveBox> liveBox(qint64 mailboxId, qint64 accountId, Reply &reply)
{
    QSqlQuery row = db::exec(u"SELECT address, can_modify FROM mailboxes WHERE id = ? AND account_id = ?"_s,
                             {mailboxId, accountId});
    if (!row.next()) {
        reply.error(404, u"Mailbox not found."_s);
        return std::nullopt;
    }
    return LiveBox{mailboxId, row.value(0).toString(), row.value(1).toInt() != 0};
}

// The placeholders are bound in the order folder row, mailbox id, folder store. Callers append
// further conditions and their values behind these.
QString liveSelect()
{
    return u"SELECT "_s + mail::messageColumns() + live::folderColumns()
           + u" FROM messages m JOIN mailboxes b ON b.id = m.mailbox_id JOIN provider_folders pf ON pf.id = ?"
             " WHERE m.mailbox_id = ? AND m.folder = ?"_s;
}

// The message named by folder and ref, with its columns; none when either is unknown.
std::optional<QSqlQuery> liveMessage(const live::Folder &folder, const QString &ref)
{
    const qint64 id = live::messageOfRef(ref, folder.row);
    if (id < 0)
        return std::nullopt;
    // The message must still lie in this folder, so a ref to one that has since been moved
    // elsewhere finds nothing.
    QSqlQuery row = db::exec(liveSelect() + u" AND m.id = ?"_s, {folder.row, folder.mailboxId, folder.store, id});
    if (!row.next())
        return std::nullopt;
    return row;
}

} // namespace

// A mailbox without a row gets the defaults of Trouble.
Service::Trouble Service::trouble(qint64 mailboxId) const
{
    QSqlQuery row = db::exec(u"SELECT delay_ms, fail_browse, fail_search FROM mailbox_trouble WHERE mailbox_id = ?"_s,
                             {mailboxId});
    if (!row.next())
        return {};
    return Trouble{row.value(0).toInt(), row.value(1).toInt() != 0, row.value(2).toInt() != 0};
}

// Takes the reply by value because a delayed answer outlives the caller; the timer works on its
// own copies. With this as context, the timer is dropped if the service is destroyed first.
void Service::answerAfter(int delayMs, Reply reply, int status, const QJsonObject &body)
{
    if (delayMs <= 0) {
        reply.json(status, body);
        return;
    }
    QTimer::singleShot(delayMs, this, [reply, status, body]() mutable { reply.json(status, body); });
}

// An empty sub lists the folders, messages lists one folder, message and attachments read a single
// message, and action changes one. For action the folder and ref come from the JSON body,
// otherwise from the query.
void Service::browse(qint64 mailboxId, const QString &sub, const HttpRequest &request, const Session &session,
                     Reply &reply)
{
    const std::optional<LiveBox> box = liveBox(mailboxId, session.accountId, reply);
    if (!box)
        return;
    const Trouble slow = trouble(mailboxId);
    if (slow.failBrowse) {
        answerAfter(slow.delayMs, reply, 503,
                    QJsonObject{{u"error"_s, u"Could not reach "_s + box->address + u". Try again later."_s}});
        return;
    }
    live::ensureFolders(mailboxId);

    if (sub.isEmpty()) {
        QSqlQuery rows = db::exec(u"SELECT folder_id, name FROM provider_folders WHERE mailbox_id = ?"
                                  " ORDER BY position, id"_s,
                                  {mailboxId});
        QJsonArray folders;
        while (rows.next())
            folders.append(QJsonObject{{u"id"_s, rows.value(0).toString()}, {u"name"_s, rows.value(1).toString()}});
        answerAfter(slow.delayMs, reply, 200, QJsonObject{{u"folders"_s, folders}});
        return;
    }

    QJsonObject body;
    if (sub == u"action"_s && !readJsonBody(request, reply, &body))
        return;
    const QString folderText = sub == u"action"_s ? body.value(u"folder"_s).toString()
                                                 : request.queryValue(u"folder"_s);
    const std::optional<live::Folder> folder = live::findFolder(mailboxId, folderText);
    if (!folder) {
        reply.error(404, u"Folder not found."_s);
        return;
    }

    if (sub == u"messages"_s) {
        QString sql = liveSelect();
        QVariantList binds{folder->row, mailboxId, folder->store};
        if (request.hasQueryItem(u"page"_s)) {
            const auto from = live::readCursor(request.queryValue(u"page"_s), folder->row);
            if (!from) {
                reply.error(400, u"Invalid page cursor."_s);
                return;
            }
            // A row value, so the page starts by a seek in the folder's time index
            // instead of passing over every earlier page.
            sql += u" AND (m.received_at, m.id) < (?, ?)"_s;
            // The order of time and id has to match both the row value and the ORDER BY. The id
            // settles equal times: after a page ending with id 9, a message with id 8 and the same
            // time comes next.
            binds << from->receivedAt << from->messageId;
        }
        // The 31st row is not sent; it shows that a further page exists, and next then points at
        // the 30th.
        sql += u" ORDER BY m.received_at DESC, m.id DESC LIMIT "_s + QString::number(kLivePageSize + 1);
        QSqlQuery rows = db::scan(sql, binds);
        QJsonArray messages;
        QJsonObject answer{{u"folder"_s, folder->id}};
        QString lastTime;
        qint64 lastId = 0;
        while (rows.next()) {
            if (messages.size() == kLivePageSize) {
                answer.insert(u"next"_s, live::cursor(lastTime, lastId, folder->row));
                break;
            }
            messages.append(live::liveRecord(rows));
            // Columns are read by position, so 14 and 0 here, like 9 and 10 below, must be
            // adjusted if the select list changes its order.
            lastTime = rows.value(14).toString();
            lastId = rows.value(0).toLongLong();
        }
        answer.insert(u"messages"_s, messages);
        answerAfter(slow.delayMs, reply, 200, answer);
        return;
    }

    const QString ref = sub == u"action"_s ? body.value(u"ref"_s).toString() : request.queryValue(u"ref"_s);
    std::optional<QSqlQuery> row = liveMessage(*folder, ref);
    if (!row) {
        reply.error(404, u"Message not found."_s);
        return;
    }
    const qint64 id = row->value(0).toLongLong();

    if (sub == u"message"_s) {
        QJsonObject message = live::liveRecord(*row);
        message.insert(u"body"_s, row->value(9).toString());
        message.insert(u"html"_s, row->value(10).toString());
        answerAfter(slow.delayMs, reply, 200, QJsonObject{{u"message"_s, message}});
    } else if (sub == u"attachments"_s) {
        answerAfter(slow.delayMs, reply, 200, QJsonObject{{u"attachments"_s, attachmentList(id)}});
    } else {
        // The SELECT is closed before browseAction updates the row it read. A sub not handled
        // above also arrives here, with an empty body, and is answered as an unknown action.
        row->finish();
        browseAction(*folder, id, body.value(u"action"_s).toString(), box->address, box->canModify, slow.delayMs,
                     reply);
    }
}

void Service::browseAction(const live::Folder &folder, qint64 id, const QString &action, const QString &address,
                           bool canModify, int delayMs, Reply &reply)
{
    static const QStringList actions{u"read"_s, u"unread"_s, u"flag"_s, u"unflag"_s, u"delete"_s, u"inbox"_s};
    if (!actions.contains(action)) {
        reply.error(400, u"Unknown action."_s);
        return;
    }
    // The client learns from reconnect and mailbox_id which mailbox to ask the user about. Reading
    // needs no such right, so the check sits here and not in browse.
    if (!canModify) {
        answerAfter(delayMs, reply, 409,
                    QJsonObject{{u"error"_s, u"Allow Pellmora to manage mail in "_s + address + u" to do this."_s},
                                {u"reconnect"_s, true},
                                {u"mailbox_id"_s, folder.mailboxId}});
        return;
    }
    if (action == u"read"_s || action == u"unread"_s) {
        db::exec(u"UPDATE messages SET is_read = ? WHERE id = ?"_s, {action == u"read"_s ? 1 : 0, id});
    } else if (action == u"flag"_s || action == u"unflag"_s) {
        db::exec(u"UPDATE messages SET flagged = ? WHERE id = ?"_s, {action == u"flag"_s ? 1 : 0, id});
    } else if (action == u"delete"_s) {
        // Stores are compared rather than folder ids, so a folder that shares its store with the
        // trash counts as the trash. Where no trash folder is found, the message is removed as
        // well.
        const std::optional<live::Folder> trash = live::findFolder(folder.mailboxId, u"__TRASH__"_s);
        db::Transaction transaction;
        // Deleting in the trash removes the message for good, as providers do.
        if (!trash || trash->store == folder.store)
            live::expunge(id);
        else
            db::exec(u"UPDATE messages SET folder = ? WHERE id = ?"_s, {trash->store, id});
        transaction.commit();
    } else if (folder.store != u"inbox"_s) {
        // The move and the renumbering are committed together, and the account's waiting polls are
        // woken after that. A message whose folder already has the inbox store skips this branch
        // and still gets 200.
        db::Transaction transaction;
        db::exec(u"UPDATE messages SET folder = 'inbox' WHERE id = ?"_s, {id});
        live::renumber(id);
        transaction.commit();
        wakeWaiters({mail::accountOfMailbox(folder.mailboxId)});
    }
    answerAfter(delayMs, reply, 200, QJsonObject{});
}

// Stores one mark per mailbox of the account, the highest junk id at this moment: junk ids 5 and 9
// give 9, a mailbox without junk gives 0. Mailboxes without junk are included because the maximum
// is a subquery, not a join.
void Service::junkSeen(const Session &session, Reply &reply)
{
    db::exec(u"INSERT OR REPLACE INTO junk_seen (mailbox_id, last_id)"
             " SELECT b.id, (SELECT COALESCE(MAX(m.id), 0) FROM messages m"
             "  WHERE m.mailbox_id = b.id AND m.folder = 'junk')"
             " FROM mailboxes b WHERE b.account_id = ?"_s,
             {session.accountId});
    reply.json(200, QJsonObject{});
}
