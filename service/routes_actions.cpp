/*
 * Serves the actions on single messages: moving, undoing a move, marking, and snoozing, as well as
 * the list of folders to move to. The handlers first confirm that the message or mailbox belongs
 * to the session's account. A move leaves its origin in message_moves, which undoMove() reads
 * back. A snooze is written both to the message and to the snoozes table, from which
 * wakeDueSnoozes() later takes the entries that are due.
 */
#include "database.h"
#include "mailstore.h"
#include "service.h"

#include <QJsonArray>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Longer folder ids and times are refused before they are parsed.
constexpr qsizetype kFolderIdChars = 32;
constexpr qsizetype kTimeChars = 64;

// What the handlers need to judge a request, read in one query: where the message lies and whether
// its mailbox may be changed.
struct OwnedMessage
{
    qint64 mailboxId = 0;
    QString address;
    QString folder;
    bool canModify = true;
};

// The message only when it lies in a mailbox of this account.
std::optional<OwnedMessage> ownedMessage(qint64 id, qint64 accountId)
{
    // A message row holds its mailbox but not its account, so ownership is decided through the
    // join.
    QSqlQuery row = db::exec(u"SELECT m.mailbox_id, b.address, m.folder, b.can_modify"
                             " FROM messages m JOIN mailboxes b ON b.id = m.mailbox_id"
                             " WHERE m.id = ? AND b.account_id = ?"_s,
                             {id, accountId});
    if (!row.next())
        return std::nullopt;
    // Filled by position, so the selected columns must stay in the order of the struct's fields.
    return OwnedMessage{row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(),
                        row.value(3).toInt() != 0};
}

// Reads the row anew, so a call after a commit shows the stored result. A message that is gone
// gives an empty object.
QJsonObject recordOf(qint64 id)
{
    QSqlQuery row = db::exec(u"SELECT "_s + mail::messageColumns()
                                     + u" FROM messages m JOIN mailboxes b ON b.id = m.mailbox_id WHERE m.id = ?"_s,
                             {id});
    return row.next() ? mail::messageRecord(row, false) : QJsonObject{};
}

QString reconnectText(const QString &address)
{
    return u"Allow Pellmora to manage mail in "_s + address + u" to do this."_s;
}

// The mailbox id lets the client tell which mailbox has to be connected again.
void refuseWithoutRights(const OwnedMessage &message, Reply &reply)
{
    reply.json(409, QJsonObject{{u"error"_s, reconnectText(message.address)},
                                {u"mailbox_id"_s, message.mailboxId}});
}

// Takes "f12" apart into folder 12 and looks it up in this mailbox; "f", "x12" and "f0" fail
// before the query. A folder of another mailbox fails too, even within the same account.
bool folderOfMailbox(const QString &folderId, qint64 mailboxId)
{
    if (folderId.size() < 2 || folderId.size() > kFolderIdChars || !folderId.startsWith(u'f'))
        return false;
    bool ok = false;
    const qint64 id = folderId.mid(1).toLongLong(&ok);
    return ok && id > 0
           && db::scalar(u"SELECT 1 FROM folders WHERE id = ? AND mailbox_id = ?"_s, {id, mailboxId}).isValid();
}

// The caller's own message, or a 404 answered: another account's mail is never found.
std::optional<OwnedMessage> messageOrNotFound(qint64 id, qint64 accountId, Reply &reply)
{
    std::optional<OwnedMessage> message = ownedMessage(id, accountId);
    if (!message)
        reply.error(404, u"Message not found."_s);
    return message;
}

} // namespace

void Service::messageAction(qint64 id, const HttpRequest &request, const Session &session, Reply &reply)
{
    QJsonObject body;
    if (!readJsonBody(request, reply, &body))
        return;
    const std::optional<OwnedMessage> message = messageOrNotFound(id, session.accountId, reply);
    if (!message)
        return;
    // A missing action, or one that is not a string, becomes empty and ends as an unknown action.
    const QString action = body.value(u"action"_s).toString();
    QString target;
    if (action == u"archive"_s) {
        target = u"archive"_s;
    } else if (action == u"delete"_s) {
        target = u"trash"_s;
    } else if (action == u"inbox"_s) {
        target = u"inbox"_s;
    } else if (action == u"move"_s) {
        target = body.value(u"folder"_s).toString();
        if (!folderOfMailbox(target, message->mailboxId)) {
            reply.error(400, u"That folder does not exist in this mailbox."_s);
            return;
        }
    } else {
        reply.error(400, u"Unknown action."_s);
        return;
    }
    // Checked after the action and folder, so a malformed request gets its 400 even where the
    // mailbox cannot be changed.
    if (!message->canModify) {
        refuseWithoutRights(*message, reply);
        return;
    }
    // Nothing is written, so an earlier recorded move stays available to undoMove().
    if (target == message->folder) {
        reply.json(200, QJsonObject{{u"undo"_s, false}});
        return;
    }
    db::Transaction transaction;
    // Stores the folder the message is leaving. With message_id as the key, a later move replaces
    // the record: after inbox, archive and then trash, undo leads back to the archive.
    db::exec(u"INSERT OR REPLACE INTO message_moves (message_id, from_folder) VALUES (?, ?)"_s,
             {id, message->folder});
    db::exec(u"UPDATE messages SET folder = ? WHERE id = ?"_s, {target, id});
    transaction.commit();
    reply.json(200, QJsonObject{{u"undo"_s, true}});
}

void Service::undoMove(qint64 id, const Session &session, Reply &reply)
{
    const std::optional<OwnedMessage> message = messageOrNotFound(id, session.accountId, reply);
    if (!message)
        return;
    if (!message->canModify) {
        refuseWithoutRights(*message, reply);
        return;
    }
    // Without a recorded move (an archived message opened from the archive list),
    // taking it back means the inbox.
    const QVariant from = db::scalar(u"SELECT from_folder FROM message_moves WHERE message_id = ?"_s, {id});
    const QString folder = from.isValid() ? from.toString() : u"inbox"_s;
    db::Transaction transaction;
    // Uses the record up, so a second undo finds none and puts the message in the inbox.
    db::exec(u"DELETE FROM message_moves WHERE message_id = ?"_s, {id});
    db::exec(u"UPDATE messages SET folder = ? WHERE id = ?"_s, {folder, id});
    transaction.commit();
    reply.json(200, QJsonObject{{u"message"_s, recordOf(id)}});
}

void Service::messageState(qint64 id, const HttpRequest &request, const Session &session, Reply &reply)
{
    QJsonObject body;
    if (!readJsonBody(request, reply, &body))
        return;
    const std::optional<OwnedMessage> message = messageOrNotFound(id, session.accountId, reply);
    if (!message)
        return;
    const QJsonValue isRead = body.value(u"is_read"_s);
    const QJsonValue flagged = body.value(u"flagged"_s);
    // A null counts as not sent, so a client may pass both fields and fill in one.
    const bool readGiven = !isRead.isUndefined() && !isRead.isNull();
    const bool flagGiven = !flagged.isUndefined() && !flagged.isNull();
    // Both fields are checked before either is written; a bad flagged value therefore cannot leave
    // is_read already changed.
    if ((readGiven && !isRead.isBool()) || (flagGiven && !flagged.isBool()) || (!readGiven && !flagGiven)) {
        reply.error(400, u"Send is_read or flagged as true or false."_s);
        return;
    }
    // Kept here even when the provider refuses it, so every device shows the same state.
    if (readGiven)
        db::exec(u"UPDATE messages SET is_read = ? WHERE id = ?"_s, {isRead.toBool() ? 1 : 0, id});
    if (flagGiven)
        db::exec(u"UPDATE messages SET flagged = ? WHERE id = ?"_s, {flagged.toBool() ? 1 : 0, id});
    // Unlike a move, missing rights do not stop the change: it is stored, and "reconnect" tells
    // the client that the provider was not given it.
    reply.json(200, QJsonObject{{u"provider"_s, message->canModify ? u"ok"_s : u"reconnect"_s}});
}

void Service::snooze(qint64 id, const HttpRequest &request, const Session &session, Reply &reply)
{
    QJsonObject body;
    if (!readJsonBody(request, reply, &body))
        return;
    if (!messageOrNotFound(id, session.accountId, reply))
        return;
    const QJsonValue until = body.value(u"until"_s);
    // Only an explicit null cancels the snooze. A missing field is undefined, not null, and falls
    // through to the 400 below.
    if (until.isNull()) {
        db::Transaction transaction;
        db::exec(u"DELETE FROM snoozes WHERE message_id = ?"_s, {id});
        db::exec(u"UPDATE messages SET snoozed_until = NULL WHERE id = ?"_s, {id});
        transaction.commit();
        reply.json(200, QJsonObject{});
        return;
    }
    // A moment with its zone ("Z" or an offset); a time without one means nothing here.
    const QString text = until.toString();
    const QDateTime when = text.size() <= kTimeChars ? QDateTime::fromString(text, Qt::ISODateWithMs) : QDateTime();
    if (!until.isString() || !when.isValid() || when.timeSpec() == Qt::LocalTime) {
        reply.error(400, u"Send until as an ISO 8601 time with its zone, or null."_s);
        return;
    }
    // The message stays in its folder: "snoozed_until" in the future keeps it out of
    // the inbox views on every device until then.
    db::Transaction transaction;
    // The message keeps the time as UTC text and snoozes keeps it in milliseconds, for comparing
    // with the clock. For 09:00 at +02:00 the text says 07:00 with a "Z".
    db::exec(u"UPDATE messages SET snoozed_until = ? WHERE id = ?"_s,
             {when.toUTC().toString(Qt::ISODateWithMs), id});
    db::exec(u"INSERT OR REPLACE INTO snoozes (message_id, until_ms) VALUES (?, ?)"_s,
             {id, when.toMSecsSinceEpoch()});
    transaction.commit();
    reply.json(200, QJsonObject{});
    // A time that has already passed wakes the message now instead of at the next tick.
    wakeDueSnoozes();
}

// Brings back the snoozed messages that are due, marks them unread and notifies their accounts.
// Exceptions are caught here, so a failure does not reach the caller; snooze() has already filled
// in its reply by then.
void Service::wakeDueSnoozes()
{
    try {
        QSqlQuery due = db::exec(
                u"SELECT s.message_id, b.account_id FROM snoozes s JOIN messages m ON m.id = s.message_id"
                " JOIN mailboxes b ON b.id = m.mailbox_id WHERE s.until_ms <= ?"_s,
                {nowMs()});
        // The rows are collected and the query finished before the updates, which delete from the
        // table being read. The set names each account once, however many of its messages woke.
        QList<qint64> ids;
        QSet<qint64> accounts;
        while (due.next()) {
            ids.append(due.value(0).toLongLong());
            accounts.insert(due.value(1).toLongLong());
        }
        due.finish();
        if (ids.isEmpty())
            return;
        db::Transaction transaction;
        for (const qint64 id : std::as_const(ids)) {
            // "snoozed_until" stays: it orders the message by the moment it came back.
            db::exec(u"UPDATE messages SET is_read = 0 WHERE id = ?"_s, {id});
            db::exec(u"DELETE FROM snoozes WHERE message_id = ?"_s, {id});
        }
        transaction.commit();
        // The wake time is noted per account before the waiters are answered, and after the
        // commit, so both are in place when they are.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const qint64 account : std::as_const(accounts))
            m_snoozeWokeMs.insert(account, now);
        answerWaiters(accounts);
    } catch (const std::exception &failure) {
        qWarning("pellmora-service: %s", failure.what()); // retried on the next tick
    }
}

void Service::mailboxFolders(qint64 mailboxId, const Session &session, Reply &reply)
{
    QSqlQuery box = db::exec(u"SELECT address, can_modify FROM mailboxes WHERE id = ? AND account_id = ?"_s,
                             {mailboxId, session.accountId});
    if (!box.next()) {
        reply.error(404, u"Mailbox not found."_s);
        return;
    }
    // Same answer as refuseWithoutRights(), built from the mailbox row because no message is
    // involved.
    if (box.value(1).toInt() == 0) {
        reply.json(409, QJsonObject{{u"error"_s, reconnectText(box.value(0).toString())},
                                    {u"mailbox_id"_s, mailboxId}});
        return;
    }
    box.finish();
    // Equal positions are ordered by id, which keeps the list stable. Each id goes out with the
    // "f" in front that folderOfMailbox() expects back.
    QSqlQuery rows = db::exec(u"SELECT id, name FROM folders WHERE mailbox_id = ? ORDER BY position, id"_s,
                              {mailboxId});
    QJsonArray folders;
    while (rows.next())
        folders.append(QJsonObject{{u"id"_s, u"f"_s + QString::number(rows.value(0).toLongLong())},
                                   {u"name"_s, rows.value(1).toString()}});
    reply.json(200, QJsonObject{{u"folders"_s, folders}});
}
