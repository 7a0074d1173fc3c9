/*
 * Stores and reads mail in the SQLite tables: it inserts messages, turns message rows into JSON
 * records, creates accounts, mailboxes and folders, and carries a draft to its delivery. Sending
 * goes in three steps: prepareDelivery() works out the sender's copy and the inbox copies,
 * isCurrent() tells whether the draft has changed since, and storeDelivery() writes the result and
 * removes the draft. One key in message_keys ties the copies of a sent message together, which
 * lets a later reply find its thread in each mailbox. messageColumns(), messageRecord() and
 * recordTextSize() share one column order.
 */
#include "mailstore.h"

#include "auth.h"
#include "database.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace mail {

QString preview(const QString &body)
{
    constexpr int kPreviewLength = 140;
    // simplified() turns line breaks and runs of spaces into single spaces before the cut, so the
    // 140 characters are not spent on blank layout.
    return body.simplified().left(kPreviewLength);
}

// Opens no transaction of its own: a caller that needs the message and its attachments stored
// together must hold one. The preview and the has_attachments flag are derived here, so callers
// cannot set them out of step with the body and the files.
qint64 insertMessage(const NewMessage &m)
{
    const QDateTime when = m.receivedAt.isValid() ? m.receivedAt : QDateTime::currentDateTimeUtc();
    QSqlQuery query = db::exec(
            u"INSERT INTO messages (mailbox_id, folder, sender, recipients, cc, subject, preview,"
            " body, html, has_attachments, is_read, flagged, received_at, thread)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {m.mailboxId, m.folder, m.sender, m.recipients, m.cc, m.subject, preview(m.body),
             m.body, m.html, m.attachments.isEmpty() ? 0 : 1, m.isRead ? 1 : 0,
             m.flagged ? 1 : 0, db::isoUtc(when), m.thread});
    // The attachment rows refer to the message by this id, so the message has to be inserted
    // first.
    const qint64 id = query.lastInsertId().toLongLong();
    for (const Attachment &a : m.attachments) {
        db::exec(u"INSERT INTO attachments (message_id, name, type, data) VALUES (?, ?, ?, ?)"_s,
                 {id, a.name, a.type, a.data});
    }
    return id;
}

QString messageColumns()
{
    // The order is a contract: messageRecord() and recordTextSize() read these columns by number,
    // from 0 for m.id to 16 for m.thread. Extra columns can go after the last one; a column put in
    // between shifts the numbers in both functions.
    return u"m.id, m.mailbox_id, b.address, m.folder, m.sender, m.recipients, m.cc, m.subject,"
           " m.preview, m.body, m.html, m.has_attachments, m.is_read, m.flagged, m.received_at,"
           " m.snoozed_until, m.thread"_s;
}

QJsonObject messageRecord(const QSqlQuery &row, bool withHtml)
{
    // The HTML is read even when it is not returned, because has_html tells the client whether
    // there is any to fetch.
    const QString html = row.value(10).toString();
    QJsonObject record{
        {u"id"_s, row.value(0).toLongLong()},
        {u"mailbox_id"_s, row.value(1).toLongLong()},
        {u"address"_s, row.value(2).toString()},
        {u"folder"_s, row.value(3).toString()},
        {u"sender"_s, row.value(4).toString()},
        {u"recipients"_s, row.value(5).toString()},
        {u"cc"_s, row.value(6).toString()},
        {u"subject"_s, row.value(7).toString()},
        {u"preview"_s, row.value(8).toString()},
        {u"body"_s, row.value(9).toString()},
        {u"has_html"_s, !html.isEmpty()},
        {u"has_attachments"_s, row.value(11).toInt() != 0},
        {u"is_read"_s, row.value(12).toInt() != 0},
        {u"flagged"_s, row.value(13).toInt() != 0},
        {u"received_at"_s, row.value(14).toString()},
        {u"snoozed_until"_s, row.value(15).isNull() ? QJsonValue(QJsonValue::Null)
                                                    : QJsonValue(row.value(15).toString())},
        {u"thread"_s, row.value(16).toString()},
    };
    if (withHtml)
        record.insert(u"html"_s, html);
    return record;
}

qsizetype recordTextSize(const QSqlQuery &row)
{
    constexpr qsizetype kFixedChars = 400; // member names, numbers, times
    qsizetype chars = kFixedChars;
    // These are the text columns of messageColumns(), from the address to the body, plus the
    // thread. A row whose texts add up to 1,600 characters counts as 2,000 with the fixed part.
    for (const int column : {2, 3, 4, 5, 6, 7, 8, 9, 16})
        chars += row.value(column).toString().size();
    return chars;
}

QStringList parseAddresses(const QString &list)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    // Depth of open angle brackets. A stray '>' is ignored at depth 0, since a negative depth
    // would stop later separators from splitting.
    int angle = 0;
    for (const QChar c : list) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'<')
            ++angle;
        else if (!quoted && c == u'>' && angle > 0)
            --angle;
        if ((c == u',' || c == u';') && !quoted && angle == 0) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The last address has no separator after it, so it is added here; for an empty list this adds
    // one empty part, which the '@' test below drops.
    parts.append(current);

    QStringList addresses;
    for (const QString &part : std::as_const(parts)) {
        QString address = part.trimmed();
        // The last '<' is taken, so a bracket earlier in the display name does not hide the
        // address.
        const qsizetype open = address.lastIndexOf(u'<');
        if (open >= 0) {
            const qsizetype close = address.indexOf(u'>', open);
            address = address.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
        }
        if (address.contains(u'@'))
            addresses.append(address.toLower());
    }
    return addresses;
}

// Returns 0 when no account has the address. Trimming and lower-casing match how createAccount()
// stores it.
qint64 accountIdForEmail(const QString &email)
{
    return db::scalar(u"SELECT id FROM accounts WHERE email = ?"_s, {email.trimmed().toLower()})
            .toLongLong();
}

qint64 createAccount(const QString &email, const QString &password, int iterations)
{
    const auth::PasswordHash hash = auth::hashPassword(password, iterations);
    QSqlQuery query = db::exec(
            u"INSERT INTO accounts (email, password_hash, password_salt, password_iterations,"
            " created_at) VALUES (?, ?, ?, ?, ?)"_s,
            {email.trimmed().toLower(), hash.hash, hash.salt, hash.iterations, db::nowIso()});
    return query.lastInsertId().toLongLong();
}

qint64 addMailbox(qint64 accountId, const QString &address, const QString &provider,
                  const QString &label, const QString &signature)
{
    // The new mailbox goes after the account's last one: with no mailboxes MAX is NULL, so the
    // position is -1 + 1 = 0; with positions 0 and 2 it is 3, and the gap stays.
    const qint64 position =
            db::scalar(u"SELECT COALESCE(MAX(position), -1) + 1 FROM mailboxes WHERE account_id = ?"_s,
                       {accountId})
                    .toLongLong();
    QSqlQuery query = db::exec(
            u"INSERT INTO mailboxes (account_id, address, label, provider, signature, position)"
            " VALUES (?, ?, ?, ?, ?, ?)"_s,
            {accountId, address.trimmed().toLower(), label, provider, signature, position});
    return query.lastInsertId().toLongLong();
}

qint64 addFolder(qint64 mailboxId, const QString &name)
{
    const qint64 position =
            db::scalar(u"SELECT COALESCE(MAX(position), -1) + 1 FROM folders WHERE mailbox_id = ?"_s, {mailboxId})
                    .toLongLong();
    return db::exec(u"INSERT INTO folders (mailbox_id, name, position) VALUES (?, ?, ?)"_s,
                    {mailboxId, name, position})
            .lastInsertId()
            .toLongLong();
}

// A mailbox of another account and one that does not exist both give false, because neither yields
// a row.
bool mailboxBelongsTo(qint64 mailboxId, qint64 accountId)
{
    return db::scalar(u"SELECT 1 FROM mailboxes WHERE id = ? AND account_id = ?"_s,
                      {mailboxId, accountId})
            .isValid();
}

qint64 accountOfMailbox(qint64 mailboxId)
{
    return db::scalar(u"SELECT account_id FROM mailboxes WHERE id = ?"_s, {mailboxId}).toLongLong();
}

// The thread of a stored message, giving it one of its own when it has none yet.
static QString threadOf(qint64 messageId)
{
    QString thread = db::scalar(u"SELECT thread FROM messages WHERE id = ?"_s, {messageId}).toString();
    if (thread.isEmpty()) {
        // Built from the message id, so two messages cannot be given the same name: message 57
        // gets "m57". It is stored at once, so the next reply to that message finds the same
        // thread.
        thread = u"m"_s + QString::number(messageId);
        db::exec(u"UPDATE messages SET thread = ? WHERE id = ?"_s, {thread, messageId});
    }
    return thread;
}

std::optional<Outgoing> prepareDelivery(qint64 accountId, const QString &draftId)
{
    QSqlQuery row = db::exec(
            u"SELECT record, mailbox_id, version, send_at_ms FROM drafts WHERE account_id = ? AND draft_id = ?"_s,
            {accountId, draftId});
    if (!row.next())
        return std::nullopt;
    Outgoing result;
    result.accountId = accountId;
    result.draftId = draftId;
    result.record = row.value(0).toByteArray();
    const QJsonObject draft = QJsonDocument::fromJson(result.record).object();
    const qint64 mailboxId = row.value(1).toLongLong();
    result.version = row.value(2).toLongLong();
    // Kept as a QVariant, because isCurrent() has to tell a draft with no send time (NULL) from
    // one with the time 0.
    result.sendAtMs = row.value(3);
    row.finish();

    QList<Attachment> attachments;
    QSqlQuery files = db::exec(
            u"SELECT name, type, data FROM draft_attachments WHERE account_id = ? AND draft_id = ?"
            " ORDER BY id"_s,
            {accountId, draftId});
    while (files.next())
        attachments.append({files.value(0).toString(), files.value(1).toString(), files.value(2).toByteArray()});
    files.finish();

    // A reply joins the answered message's thread; a message of another account is not looked at.
    QString thread = draftId;
    QString answeredKey;
    // A missing or non-numeric reply_to_id becomes 0, and the draft then starts a thread named by
    // its own id.
    const qint64 replyTo = draft.value(u"reply_to_id"_s).toInteger();
    if (replyTo > 0) {
        // The LEFT JOIN keeps an answered message that has no key: the sender's copy still joins
        // its thread, while the recipients' copies fall back to the draft id.
        QSqlQuery original = db::exec(
                u"SELECT m.id, k.mkey FROM messages m JOIN mailboxes b ON b.id = m.mailbox_id"
                " LEFT JOIN message_keys k ON k.message_id = m.id"
                " WHERE m.id = ? AND b.account_id = ?"_s,
                {replyTo, accountId});
        if (original.next()) {
            answeredKey = original.value(1).toString();
            original.finish();
            thread = threadOf(replyTo);
        }
    }
    // Each receiving mailbox threads the reply with its own copy of the answered message, if it holds one.
    auto threadIn = [&](qint64 box) {
        if (answeredKey.isEmpty())
            return draftId;
        // One mailbox can hold several messages with the same key, such as the sent and the inbox
        // copy of mail to oneself; the lowest id makes the choice the same each time.
        const QVariant copy = db::scalar(
                u"SELECT m.id FROM message_keys k JOIN messages m ON m.id = k.message_id"
                " WHERE k.mkey = ? AND m.mailbox_id = ? ORDER BY m.id LIMIT 1"_s,
                {answeredKey, box});
        return copy.isValid() ? threadOf(copy.toLongLong()) : draftId;
    };
    // Made fresh for each preparation. storeDelivery() files the sent message and its copies under
    // it.
    result.key = QUuid::createUuid().toString(QUuid::WithoutBraces) + u"@pellmora.test"_s;

    NewMessage message;
    message.mailboxId = mailboxId;
    message.sender = db::scalar(u"SELECT address FROM mailboxes WHERE id = ?"_s, {mailboxId}).toString();
    message.recipients = draft.value(u"recipient"_s).toString();
    message.cc = draft.value(u"cc"_s).toString();
    message.subject = draft.value(u"subject"_s).toString();
    message.body = draft.value(u"body"_s).toString();
    message.html = draft.value(u"html"_s).toString();
    message.thread = thread;
    message.attachments = attachments;
    message.receivedAt = QDateTime::currentDateTimeUtc();

    result.sent = message;
    result.sent.folder = u"sent"_s;
    result.sent.isRead = true;

    // Bcc addresses take part in the delivery but are not put into the message, so neither the
    // sent copy nor the inbox copies show them.
    QStringList targets = parseAddresses(message.recipients);
    targets += parseAddresses(message.cc);
    targets += parseAddresses(draft.value(u"bcc"_s).toString());
    // Counts mailboxes, not addresses: someone named in both To and Cc gets one copy, while two
    // mailboxes with the same address get one each. Addresses that match no mailbox here are
    // passed over.
    QSet<qint64> reached;
    for (const QString &address : std::as_const(targets)) {
        QSqlQuery boxes = db::exec(u"SELECT id, account_id FROM mailboxes WHERE address = ?"_s, {address});
        while (boxes.next()) {
            const qint64 box = boxes.value(0).toLongLong();
            if (reached.contains(box))
                continue;
            reached.insert(box);
            NewMessage copy = message;
            copy.mailboxId = box;
            copy.folder = u"inbox"_s;
            copy.isRead = false;
            copy.thread = threadIn(box);
            result.copies.append(copy);
            result.copyAccounts.append(boxes.value(1).toLongLong());
        }
    }
    return result;
}

bool isCurrent(const Outgoing &outgoing)
{
    QSqlQuery row = db::exec(u"SELECT version, record, send_at_ms FROM drafts WHERE account_id = ? AND draft_id = ?"_s,
                             {outgoing.accountId, outgoing.draftId});
    // toLongLong() turns NULL into 0, so the two isNull() results are compared as well. A draft
    // that is gone also counts as not current.
    return row.next() && row.value(0).toLongLong() == outgoing.version && row.value(1).toByteArray() == outgoing.record
           && row.value(2).isNull() == outgoing.sendAtMs.isNull()
           && row.value(2).toLongLong() == outgoing.sendAtMs.toLongLong();
}

// Does not check the draft again, so isCurrent() belongs before it, in the same transaction.
Delivery storeDelivery(const Outgoing &outgoing)
{
    Delivery result;
    auto keep = [&](qint64 messageId) {
        db::exec(u"INSERT INTO message_keys (message_id, mkey) VALUES (?, ?)"_s, {messageId, outgoing.key});
    };
    result.sentId = insertMessage(outgoing.sent);
    keep(result.sentId);
    result.accounts.insert(outgoing.accountId);
    // copies and copyAccounts run in parallel: entry i of one is the account of entry i of the
    // other, so a copy removed from one list must be removed from both.
    for (qsizetype i = 0; i < outgoing.copies.size(); ++i) {
        keep(insertMessage(outgoing.copies[i]));
        result.accounts.insert(outgoing.copyAccounts[i]);
    }

    const QVariantList draft{outgoing.accountId, outgoing.draftId};
    db::exec(u"DELETE FROM draft_attachments WHERE account_id = ? AND draft_id = ?"_s, draft);
    db::exec(u"DELETE FROM drafts WHERE account_id = ? AND draft_id = ?"_s, draft);
    // Records which version of the draft was sent, since the draft row itself no longer exists.
    db::exec(u"INSERT OR REPLACE INTO sent_drafts (account_id, draft_id, version, sent_at) VALUES (?, ?, ?, ?)"_s,
             {outgoing.accountId, outgoing.draftId, outgoing.version, db::nowIso()});
    return result;
}

} // namespace mail
