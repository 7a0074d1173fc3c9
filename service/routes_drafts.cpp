/*
 * Lists and saves drafts, and sends them now or at a set time. A draft is a JSON record with a
 * version that each save raises; a save or send must name the stored version or it gets 409 with
 * the current record. A send either marks the draft as scheduled, or prepares the delivery, has
 * m_sorter judge the copies and stores them in a callback. The first transaction is rolled back
 * before the judging, so the callback opens its own and checks the draft again.
 */
#include "database.h"
#include "limits.h"
#include "mailstore.h"
#include "paging.h"
#include "rules.h"
#include "service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDraftPageSize = 200;
const QString kChangedElsewhere = u"This draft changed on another device."_s;
const QString kChooseMailbox = u"Choose a mailbox to send from."_s;
const QString kAlreadySent = u"This draft was already sent."_s;

// The first field of a draft that is over its limit, as the error text to answer; empty when none is.
QString oversizedField(const QJsonObject &record)
{
    const struct
    {
        const char16_t *key;
        qsizetype limit;
        const char16_t *error;
    } fields[] = {
        {u"subject", limits::kSubjectChars, u"The subject is too long."},
        {u"recipient", limits::kAddressListChars, u"The recipient list is too long."},
        {u"cc", limits::kAddressListChars, u"The recipient list is too long."},
        {u"bcc", limits::kAddressListChars, u"The recipient list is too long."},
        {u"body", limits::kBodyChars, u"The message is too long."},
        {u"html", limits::kHtmlChars, u"The message is too long."},
    };
    for (const auto &field : fields) {
        if (record.value(QString::fromUtf16(field.key)).toString().size() > field.limit)
            return QString::fromUtf16(field.error);
    }
    return {};
}

// The send time of a send request: nothing when absent; an invalid time when
// present but not an ISO 8601 time with a zone.
std::optional<QDateTime> sendTimeOf(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const QString text = value.toString();
    if (!value.isString() || text.size() > 64)
        return QDateTime();
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Qt reads a time without a zone as LocalTime, which is refused because its meaning would hang
    // on the zone the service runs in: "2030-01-01T09:00:00Z" passes, "2030-01-01T09:00:00" does
    // not.
    return time.isValid() && time.timeSpec() != Qt::LocalTime ? time : QDateTime();
}

QJsonObject parseRecord(const QVariant &stored)
{
    return QJsonDocument::fromJson(stored.toByteArray()).object();
}

QByteArray serialize(const QJsonObject &record)
{
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

// Integer mailbox id, or 0 for null/absent, or -1 when malformed.
qint64 mailboxIdOf(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return 0;
    if (!value.isDouble())
        return -1;
    const double number = value.toDouble();
    // JSON numbers arrive as doubles, and a fraction does not survive the trip through qint64: 7.0
    // gives 7, while 7.5, 0 and -3 give -1.
    if (number != double(qint64(number)) || number <= 0)
        return -1;
    return qint64(number);
}

// Replaces the whole set, so an empty list just deletes. It opens no transaction itself; the
// callers hold one around it, which keeps the delete and the inserts together.
void replaceDraftAttachments(qint64 accountId, const QString &draftId, const QList<mail::Attachment> &files)
{
    db::exec(u"DELETE FROM draft_attachments WHERE account_id = ? AND draft_id = ?"_s, {accountId, draftId});
    for (const mail::Attachment &file : files) {
        db::exec(u"INSERT INTO draft_attachments (account_id, draft_id, name, type, data)"
                 " VALUES (?, ?, ?, ?, ?)"_s,
                 {accountId, draftId, file.name, file.type, file.data});
    }
}

} // namespace

// Pages through the drafts by falling seq. next_before is made from the last draft listed, and the
// client sends it back as before to go on with older ones; null marks the end.
void Service::listDrafts(const HttpRequest &request, const Session &session, Reply &reply)
{
    qint64 before = -1;
    if (request.hasQueryItem(u"before"_s)) {
        before = paging::position(request.queryValue(u"before"_s));
        if (before < 0) {
            reply.error(400, u"Invalid page cursor."_s);
            return;
        }
    }
    // One row more than a page is asked for, so a further draft shows without a second query: 201
    // rows list 200 and set next, while 200 small rows leave it null. With no cursor the largest
    // qint64 stands in, so that the first page starts at the newest draft.
    QSqlQuery rows = db::exec(
            u"SELECT seq, record, updated_at FROM drafts WHERE account_id = ? AND seq < ?"
            " ORDER BY seq DESC LIMIT "_s + QString::number(kDraftPageSize + 1),
            {session.accountId, before < 0 ? std::numeric_limits<qint64>::max() : before});
    QJsonArray list;
    QJsonValue next = QJsonValue::Null;
    qint64 lastSeq = 0;
    QString lastUpdated;
    qsizetype chars = 0;
    while (rows.next()) {
        // The size is tested before a row is added, so a page may pass kPageChars by its last
        // draft. The first draft gets in however large it is, which lets the paging move past it.
        if (list.size() == kDraftPageSize || (chars >= limits::kPageChars && !list.isEmpty())) {
            next = paging::cursor(lastUpdated, lastSeq);
            break;
        }
        lastSeq = rows.value(0).toLongLong();
        lastUpdated = rows.value(2).toString();
        const QByteArray stored = rows.value(1).toByteArray();
        chars += stored.size();
        list.append(parseRecord(stored));
    }
    reply.json(200, QJsonObject{{u"drafts"_s, list}, {u"next_before"_s, next}});
}

void Service::saveDraft(const HttpRequest &request, const Session &session, Reply &reply)
{
    if (request.body.size() > limits::kDraftRequestBytes) {
        reply.error(413, u"This draft is too large."_s);
        return;
    }
    QJsonObject record;
    if (!readJsonBody(request, reply, &record))
        return;
    const QString draftId = record.value(u"id"_s).toString().trimmed();
    if (draftId.isEmpty() || draftId.size() > 200) {
        reply.error(400, u"This draft has no id."_s);
        return;
    }
    if (const QString oversized = oversizedField(record); !oversized.isEmpty()) {
        reply.error(400, oversized);
        return;
    }
    const qint64 mailboxId = mailboxIdOf(record.value(u"mailbox_id"_s));
    // An id of 0 is allowed: a draft may be saved before a mailbox is chosen, and send() insists
    // on one later.
    if (mailboxId < 0 || (mailboxId > 0 && !mail::mailboxBelongsTo(mailboxId, session.accountId))) {
        reply.error(400, kChooseMailbox);
        return;
    }

    // Opened before the version is read, so that the check and the replacement belong to one
    // transaction. The early returns below leave without a commit.
    db::Transaction transaction;
    QSqlQuery existing = db::exec(u"SELECT version, record FROM drafts WHERE account_id = ? AND draft_id = ?"_s,
                                  {session.accountId, draftId});
    int version = 1;
    if (existing.next()) {
        const int stored = existing.value(0).toInt();
        // A missing version reads as -1 and does not match, as versions start at 1 and go up by
        // one. With 3 stored, a save naming 3 becomes 4, and one naming 2 gets 409 with the stored
        // record.
        if (record.value(u"version"_s).toInteger(-1) != stored) {
            reply.json(409, QJsonObject{{u"current"_s, parseRecord(existing.value(1))},
                                        {u"error"_s, kChangedElsewhere}});
            return;
        }
        version = stored + 1;
    } else {
        // A save from a device that has not seen the send yet must not bring the draft back.
        const QVariant sentVersion = db::scalar(
                u"SELECT version FROM sent_drafts WHERE account_id = ? AND draft_id = ?"_s, {session.accountId, draftId});
        if (sentVersion.isValid()) {
            const QJsonObject sent{{u"id"_s, draftId}, {u"version"_s, sentVersion.toLongLong()}, {u"sent"_s, true}};
            reply.json(409, QJsonObject{{u"current"_s, sent}, {u"error"_s, kAlreadySent}});
            return;
        }
        // Counted only for a new draft, so an account at the limit can still save the drafts it
        // has.
        if (db::scalar(u"SELECT COUNT(*) FROM drafts WHERE account_id = ?"_s, {session.accountId}).toLongLong()
            >= limits::kDraftsPerAccount) {
            reply.error(400, u"This account has too many drafts. Send or remove some first."_s);
            return;
        }
    }
    existing.finish();

    const QString now = db::nowIso();
    record.remove(u"local"_s);
    record.remove(u"send_at"_s); // saving again takes the draft off the schedule
    // These fields overwrite whatever the client sent. The reply returns this same record, which
    // is how the client learns the version to name next time.
    record.insert(u"id"_s, draftId);
    record.insert(u"version"_s, version);
    record.insert(u"updated_at"_s, now);
    record.insert(u"mailbox_id"_s, mailboxId > 0 ? QJsonValue(mailboxId) : QJsonValue(QJsonValue::Null));

    // Re-inserting renews seq, which keeps the listing ordered by last update.
    db::exec(u"DELETE FROM drafts WHERE account_id = ? AND draft_id = ?"_s, {session.accountId, draftId});
    db::exec(u"INSERT INTO drafts (account_id, draft_id, version, mailbox_id, record, updated_at, send_at_ms)"
             " VALUES (?, ?, ?, ?, ?, ?, NULL)"_s,
             {session.accountId, draftId, version,
              mailboxId > 0 ? QVariant(mailboxId) : QVariant(QMetaType::fromType<qint64>()),
              serialize(record), now});
    // Drops the files that an earlier scheduled send stored with the draft; the next send brings
    // its own list.
    replaceDraftAttachments(session.accountId, draftId, {});
    transaction.commit();
    reply.json(200, QJsonObject{{u"draft"_s, record}});
}

void Service::send(const HttpRequest &request, const Session &session, Reply &reply)
{
    QJsonObject body;
    if (!readJsonBody(request, reply, &body))
        return;
    const QString draftId = body.value(u"id"_s).toString().trimmed();
    // A malformed schedule or file list is refused, never taken as "send now without them".
    const std::optional<QDateTime> sendAt = sendTimeOf(body.value(u"send_at"_s));
    if (sendAt && !sendAt->isValid()) {
        reply.error(400, u"The send time is not valid."_s);
        return;
    }
    const QJsonValue attachmentList = body.value(u"attachments"_s);
    if (!attachmentList.isUndefined() && !attachmentList.isNull() && !attachmentList.isArray()) {
        reply.error(400, u"Attachments must be a list."_s);
        return;
    }
    const QJsonArray attachments = attachmentList.toArray();
    if (attachments.size() > limits::kAttachments) {
        reply.error(400, u"Attach at most %1 files."_s.arg(limits::kAttachments));
        return;
    }

    // Held in an optional so that reset() can end it before the sorter is called, while an early
    // return still rolls it back through the destructor.
    std::optional<db::Transaction> transaction(std::in_place);
    QSqlQuery row = db::exec(u"SELECT version, mailbox_id, record FROM drafts WHERE account_id = ? AND draft_id = ?"_s,
                             {session.accountId, draftId});
    if (draftId.isEmpty() || !row.next()) {
        reply.error(404, u"Draft not found."_s);
        return;
    }
    QJsonObject record = parseRecord(row.value(2));
    if (body.value(u"version"_s).toInteger(-1) != row.value(0).toInt()) {
        reply.json(409, QJsonObject{{u"current"_s, record}, {u"error"_s, kChangedElsewhere}});
        return;
    }
    const qint64 mailboxId = row.value(1).isNull() ? 0 : row.value(1).toLongLong();
    row.finish();
    if (mailboxId <= 0 || !mail::mailboxBelongsTo(mailboxId, session.accountId)) {
        reply.error(400, kChooseMailbox);
        return;
    }
    const QStringList recipients = mail::parseAddresses(record.value(u"recipient"_s).toString())
                                   + mail::parseAddresses(record.value(u"cc"_s).toString())
                                   + mail::parseAddresses(record.value(u"bcc"_s).toString());
    if (recipients.isEmpty()) {
        reply.error(400, u"Add at least one recipient."_s);
        return;
    }
    if (recipients.size() > limits::kRecipients) {
        reply.error(400, u"Send to at most %1 recipients."_s.arg(limits::kRecipients));
        return;
    }

    QList<mail::Attachment> files;
    qint64 fileBytes = 0;
    for (const QJsonValue &value : attachments) {
        const QJsonObject file = value.toObject();
        // AbortOnBase64DecodingErrors makes a stray character fail the decode, where the default
        // would skip it and yield a damaged file. Missing data would decode to an empty file,
        // hence the isString() test below; an empty string is accepted as a file without content.
        const auto decoded = QByteArray::fromBase64Encoding(file.value(u"data"_s).toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!value.isObject() || !decoded || !file.value(u"data"_s).isString()) {
            reply.error(400, u"An attachment could not be read."_s);
            return;
        }
        // Adds up the decoded bytes of all files rather than the longer base64 text, so the limit
        // applies to the whole message.
        fileBytes += decoded.decoded.size();
        if (fileBytes > limits::kAttachmentBytes) {
            reply.error(400, u"Attachments may be %1 MB at most."_s.arg(limits::kAttachmentBytes / (1024 * 1024)));
            return;
        }
        QString name = file.value(u"name"_s).toString().trimmed();
        if (name.size() > limits::kAttachmentNameChars) {
            reply.error(400, u"An attachment name is too long."_s);
            return;
        }
        if (name.isEmpty())
            name = u"attachment"_s;
        QString type = file.value(u"type"_s).toString().trimmed().left(limits::kAttachmentNameChars);
        if (type.isEmpty())
            type = u"application/octet-stream"_s;
        files.append({name, type, *decoded});
    }

    // A time equal to or before nowMs() does not count as a schedule, so such a draft goes out at
    // once instead of being refused.
    if (sendAt && sendAt->toMSecsSinceEpoch() > nowMs()) {
        record.insert(u"send_at"_s, db::isoUtc(*sendAt));
        // The version and seq stay as they were, so the client goes on naming the same version and
        // the draft keeps its place in the listing. A later save clears send_at_ms again.
        db::exec(u"UPDATE drafts SET send_at_ms = ?, record = ? WHERE account_id = ? AND draft_id = ?"_s,
                 {sendAt->toMSecsSinceEpoch(), serialize(record), session.accountId, draftId});
        replaceDraftAttachments(session.accountId, draftId, files);
        transaction->commit();
        reply.json(200, QJsonObject{{u"scheduled"_s, true}, {u"draft"_s, record}});
        return;
    }

    // The files sent with the request travel with the delivery; the draft itself stays
    // as it was until the delivery is stored, so the transaction is not committed here.
    replaceDraftAttachments(session.accountId, draftId, files);
    // prepareDelivery is given only the ids, so the request's files must already stand in
    // draft_attachments, inside the transaction that is rolled back afterwards.
    std::optional<mail::Outgoing> outgoing = mail::prepareDelivery(session.accountId, draftId);
    if (!outgoing) {
        reply.error(404, u"Draft not found."_s);
        return;
    }
    transaction.reset(); // rolled back: judging may answer at once, in a transaction of its own
    // The recipients' copies are stored as their rules leave them, so that no list, change
    // or wait ever shows a copy the rules are still to sort. The answer waits for that.
    const QList<mail::NewMessage> copies = outgoing->copies;
    // The copies were taken beforehand because outgoing is moved into the lambda in this same
    // call, and the order in which arguments are evaluated is not fixed. Owning it keeps the
    // delivery alive until the verdicts come.
    m_sorter->judge(copies, [this, reply, outgoing = *std::move(outgoing)](const QList<rules::Verdict> &verdicts) mutable {
        try {
            db::Transaction transaction;
            // The draft may have been changed or removed while the rules were judged. A missing
            // row gives 404 and one that is no longer current gives 409, and in both cases nothing
            // is stored.
            QSqlQuery current = db::exec(u"SELECT record FROM drafts WHERE account_id = ? AND draft_id = ?"_s,
                                         {outgoing.accountId, outgoing.draftId});
            if (!current.next()) {
                reply.error(404, u"Draft not found."_s);
                return;
            }
            if (!mail::isCurrent(outgoing)) {
                reply.json(409, QJsonObject{{u"current"_s, parseRecord(current.value(0))}, {u"error"_s, kChangedElsewhere}});
                return;
            }
            current.finish();
            // The verdicts have to be settled on the copies before storeDelivery writes them; both
            // steps share one transaction, so they are kept or lost together.
            rules::settle(verdicts, outgoing.copies);
            const mail::Delivery delivery = mail::storeDelivery(outgoing);
            transaction.commit();
            reply.json(200, QJsonObject{{u"scheduled"_s, false}, {u"message_id"_s, delivery.sentId}});
            // Waiters are woken only after the commit, so they find the delivered mail in place.
            wakeWaiters(delivery.accounts);
        } catch (const std::exception &failure) {
            std::fprintf(stderr, "pellmora-service: %s\n", failure.what());
            reply.error(500, storageFailedText());
        }
    });
}
