// Sending always goes through a draft: store it on the service, then send that version.
#include "drafts.h"
#include "errors.h"
#include "isotime.h"
#include "logging.h"
#include "mailstore.h"
#include "syncmerge.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>

namespace {

// Shown when sending ends in an exception: the service may have taken the message before its
// answer was lost, so a blind retry could send it twice.
QString connectionLostText()
{
    return QCoreApplication::translate("Send", "Connection lost. Check Sent before retrying.");
}

QJsonObject sendDraftBody(const QString &id, const std::optional<Record> &draft, const QString &mailboxId,
                          const QString &to, const QString &cc, const QString &bcc,
                          const std::optional<qint64> &replyToId, const QString &subject, const QString &body,
                          const QString &html)
{
    const QJsonValue version = draft ? draft->value(u"version") : QJsonValue();
    // A draft without a numeric version, or no draft at all, is saved as version 0; a stored 3 is
    // sent as 3.
    return draftFields(id, version.isDouble() ? version : QJsonValue(0), mailboxId, to, cc, bcc, replyToId, subject,
                       body, html);
}

// Names the saved draft by id and version instead of repeating its text. The time and the
// attachments are left out when there are none; attachments travel with this call, not with the
// draft save.
QJsonObject sendBody(const QString &id, const QJsonValue &version, const std::optional<QDateTime> &sendAt,
                     const QList<MailStore::Attachment> &attachments)
{
    QJsonObject out;
    out.insert(QStringLiteral("id"), id);
    out.insert(QStringLiteral("version"), version);
    if (sendAt)
        out.insert(QStringLiteral("send_at"), utcIso(*sendAt));
    if (!attachments.isEmpty()) {
        QJsonArray files;
        for (const MailStore::Attachment &file : attachments) {
            QJsonObject entry;
            entry.insert(QStringLiteral("name"), file.name);
            entry.insert(QStringLiteral("type"), file.type);
            // JSON cannot hold raw bytes. Base64 turns 3 bytes into 4 characters, so the request
            // is about a third larger than the files.
            entry.insert(QStringLiteral("data"), QString::fromLatin1(file.bytes.toBase64()));
            files.append(entry);
        }
        out.insert(QStringLiteral("attachments"), files);
    }
    return out;
}

// The fallback covers an error that is missing, empty or not a string.
QString errorOr(const QJsonObject &answer, const QString &fallback)
{
    const QJsonValue error = answer.value(u"error");
    return error.isString() && !error.toString().isEmpty() ? error.toString() : fallback;
}

} // namespace

// Returns nothing when the message went out and otherwise a text to show. It also returns nothing
// when the store was destroyed during a wait. Refusals by the service come back with their own
// text, while exceptions end in the connection text at the bottom.
QCoro::Task<std::optional<QString>> MailStore::send(QString mailboxId, QString to, QString subject, QString body,
                                                    QList<Attachment> attachments, QString bcc, QString cc,
                                                    QString html, std::optional<Record> draft,
                                                    std::optional<qint64> replyToId, std::optional<QDateTime> sendAt,
                                                    AfterSend after)
{
    QPointer<MailStore> self(this);
    try {
        // Both calls must name the same draft, so the id is settled once here: the draft's own, or
        // a new one.
        const QString id = draft && draft->has(u"id") ? draft->idText() : uuid();
        const HttpAnswer saved = co_await http->request(
                "POST", url(QStringLiteral("/api/native/drafts/")), headers(),
                sendDraftBody(id, draft, mailboxId, to, cc, bcc, replyToId, subject, body, html), Call::DraftBeforeSend);
        if (!self)
            co_return std::nullopt;
        // Decoded before the status is looked at, because a refusal carries its reason in the same
        // JSON. A body that is no JSON object, such as a proxy's HTML page, throws whatever the
        // status.
        const std::optional<QJsonObject> savedObject = decodeAnswerObject(saved);
        if (!savedObject)
            throw Failure(QCoreApplication::translate("Send", "Undecodable draft answer"));
        if (saved.status != 200) {
            qCDebug(lcDrafts) << "send of draft" << id << "stopped: saving it was refused, status" << saved.status;
            co_return errorOr(*savedObject, QCoreApplication::translate("Send", "Could not save draft"));
        }
        // Taken from the answer and not from the local draft, so the send names exactly the
        // version just stored. A missing draft or field yields an undefined value for the check
        // below.
        const QJsonValue version = savedObject->value(u"draft").toObject().value(u"version");
        if (!jsonInteger(version))
            throw Failure(QCoreApplication::translate("Send", "Draft answer without a version"));

        const HttpAnswer sent = co_await http->request(
                "POST", url(QStringLiteral("/api/native/send/")), headers(), sendBody(id, version, sendAt, attachments),
                attachments.isEmpty() ? Call::Send : Call::SendWithAttachments);
        if (!self)
            co_return std::nullopt;
        const std::optional<QJsonObject> sentObject = decodeAnswerObject(sent);
        if (!sentObject)
            throw Failure(QCoreApplication::translate("Send", "Undecodable send answer"));
        // A refusal returns before the local list is changed, so the draft stays there for another
        // try.
        if (sent.status != 200) {
            qCDebug(lcDrafts) << "send of draft" << id << "refused: status" << sent.status;
            co_return errorOr(*sentObject, QCoreApplication::translate("Send", "Could not send"));
        }
        qCDebug(lcDrafts) << "draft" << id << (sendAt ? "scheduled" : "sent") << "with" << attachments.size()
                          << "attachments";

        // From here on the service has accepted the message. The old entry goes first, so a
        // scheduled copy put in front below does not stand beside it.
        SyncMerge::removeIdText(drafts, id);
        RecordList scheduled;
        // Needs both the flag and the draft object; with either one missing, the message is
        // treated as sent and the list stays empty.
        if (sentObject->value(u"scheduled").toBool(false) && sentObject->value(u"draft").isObject()) {
            Record copy(sentObject->value(u"draft").toObject());
            copy.set(QStringLiteral("local"), false);
            // Under the id it was sent with: another draft's id would list that one twice.
            copy.set(QStringLiteral("id"), id);
            drafts.prepend(copy);
            scheduled.append(copy);
        }
        // The main window must not upload the sent draft again from its own
        // list; a scheduled one it lists as scheduled.
        if (handsDraftsToMain) {
            // A scheduled draft still exists and is handed over below; one that was sent is noted
            // as gone.
            if (scheduled.isEmpty())
                draftsGone.insert(id);
            const std::optional<RecordList> told = co_await handOverDrafts(this, scheduled);
            // The result is dropped on purpose: the message is already accepted, whatever the main
            // window answered.
            Q_UNUSED(told);
            if (!self)
                co_return std::nullopt;
        }
        // The sent draft must not come back from the cache after a restart,
        // whatever the sync below does.
        try {
            co_await saveCache();
        } catch (...) {
            // The message went out: a failed write is no reason to say otherwise.
        }
        if (!self)
            co_return std::nullopt;
        // The caller chooses whether to wait for a sync here.
        if (after == AfterSend::Sync)
            co_await sync();
        co_return std::nullopt;
    } catch (...) {
        qCDebug(lcDrafts) << "send:" << Logging::failureKind(std::current_exception());
    }
    co_return connectionLostText();
}
