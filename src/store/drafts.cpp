// Drafts are saved on the device first and uploaded on the draft upload chain.
#include "drafts.h"

#include "cachecipher.h"
#include "errors.h"
#include "isotime.h"
#include "logging.h"
#include "mailstore.h"
#include "mainchannel.h"
#include "neverresume.h"
#include "syncmerge.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>

namespace {

QString offlineDraftsText()
{
    return QCoreApplication::translate("Drafts", "Offline · drafts remain saved on this device");
}
QString draftSessionExpiredText()
{
    return QCoreApplication::translate("Drafts", "Session expired. Sign in again to sync your saved drafts.");
}
QString bothKeptText()
{
    return QCoreApplication::translate("Drafts", "A draft changed on another device. Both versions were kept.");
}
QString sentElsewhereText()
{
    return QCoreApplication::translate("Drafts",
                                       "A draft was sent from another device. Your changes were kept as a new draft.");
}
QString notHandedOverText()
{
    return QCoreApplication::translate("Drafts", "The main window did not take this draft.");
}

QJsonValue orNull(const QJsonValue &value)
{
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

QString orEmpty(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined() ? QString() : value.toString();
}

Record localDraft(const QString &id, const QJsonValue &version, const std::optional<QString> &mailboxId,
                  const QString &to, const QString &cc, const QString &bcc, const QString &subject,
                  const QString &body, const QString &html, const std::optional<qint64> &replyToId)
{
    QJsonObject draft = draftFields(id, version, mailboxId.value_or(QString()), to, cc, bcc, replyToId, subject, body, html);
    draft.insert(QStringLiteral("updated_at"), utcIsoNow());
    draft.insert(QStringLiteral("local"), true);
    return Record(draft);
}

// The service's copy of the draft sent under `id`; "local" is the device's
// own mark. It keeps that id whatever the answer names, so that an answer
// cannot give the list a second record of another draft.
Record serviceCopy(const QJsonValue &value, const QString &id)
{
    Record copy(value.toObject());
    copy.remove(QStringLiteral("local"));
    copy.set(QStringLiteral("id"), id);
    return copy;
}

Record withVersion(const Record &draft, const QJsonValue &version)
{
    Record kept = draft.copy();
    kept.set(QStringLiteral("version"), version);
    kept.set(QStringLiteral("local"), true);
    return kept;
}

Record deviceCopy(const Record &draft)
{
    Record copy = draft.copy();
    copy.set(QStringLiteral("id"), uuid());
    copy.set(QStringLiteral("version"), 0);
    copy.set(QStringLiteral("subject"), draft.text(u"subject") + QStringLiteral(" (device copy)"));
    copy.set(QStringLiteral("local"), true);
    return copy;
}

qsizetype indexOfLocal(const RecordList &drafts, const QString &id)
{
    for (qsizetype i = 0; i < drafts.size(); ++i)
        if (drafts[i].idText() == id && drafts[i].isTrue(u"local"))
            return i;
    return -1;
}

// Ids of a window's unsynced drafts the main window took; kept on the store
// object itself so they go with it.
const char *const kHeldByMain = "draftsHeldByMain";

QSet<QString> heldByMain(const MailStore &store)
{
    const QStringList ids = store.property(kHeldByMain).toStringList();
    return QSet<QString>(ids.begin(), ids.end());
}

void setHeldByMain(MailStore &store, const QSet<QString> &ids)
{
    store.setProperty(kHeldByMain, QStringList(ids.begin(), ids.end()));
}

// Ids an upload found already sent, kept on the store object like the above.
const char *const kFoundSent = "draftsFoundSent";

void markFoundSent(MailStore &store, const QString &id)
{
    QStringList ids = store.property(kFoundSent).toStringList();
    ids.append(id);
    store.setProperty(kFoundSent, ids);
}

} // namespace

QString ownDraftId(const QHash<QString, QString> &copies, QString id)
{
    // A copy can be replaced again; the bound keeps a cycle finite.
    for (qsizetype hops = 0; hops <= copies.size(); ++hops) {
        const auto next = copies.constFind(id);
        if (next == copies.constEnd())
            break;
        id = *next;
    }
    return id;
}

QJsonObject draftFields(const QString &id, const QJsonValue &version, const QString &mailboxId, const QString &to,
                        const QString &cc, const QString &bcc, const std::optional<qint64> &replyToId,
                        const QString &subject, const QString &body, const QString &html)
{
    QJsonObject out;
    out.insert(QStringLiteral("id"), id);
    out.insert(QStringLiteral("version"), version);
    bool ok = false;
    const qint64 mailbox = mailboxId.trimmed().toLongLong(&ok);
    out.insert(QStringLiteral("mailbox_id"), ok ? QJsonValue(mailbox) : QJsonValue(QJsonValue::Null));
    out.insert(QStringLiteral("recipient"), to);
    out.insert(QStringLiteral("cc"), cc);
    out.insert(QStringLiteral("bcc"), bcc);
    out.insert(QStringLiteral("reply_to_id"), replyToId ? QJsonValue(*replyToId) : QJsonValue(QJsonValue::Null));
    out.insert(QStringLiteral("subject"), subject);
    out.insert(QStringLiteral("body"), body);
    out.insert(QStringLiteral("html"), html);
    return out;
}

QString uuid()
{
    QByteArray b = secureRandom(16);
    b[6] = char((uchar(b[6]) & 0x0F) | 0x40);
    b[8] = char((uchar(b[8]) & 0x3F) | 0x80);
    const QString hex = QString::fromLatin1(b.toHex());
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20);
}

bool copiedFromSentDraft(const MailStore &store, const QString &id)
{
    const QStringList sent = store.property(kFoundSent).toStringList();
    QString at = id;
    for (qsizetype hops = 0; hops <= store.draftCopies.size(); ++hops) {
        const QString from = store.draftCopies.key(at);
        if (from.isEmpty())
            return false;
        if (sent.contains(from))
            return true;
        at = from;
    }
    return false;
}

bool sameDraftContent(const Record &a, const Record &b)
{
    for (const QStringView key : {u"mailbox_id", u"recipient", u"subject", u"body"})
        if (orNull(a.value(key)) != orNull(b.value(key)))
            return false;
    for (const QStringView key : {u"cc", u"bcc", u"html"})
        if (orEmpty(a.value(key)) != orEmpty(b.value(key)))
            return false;
    return true;
}

QCoro::Task<Record> MailStore::saveLocalDraft(std::optional<QString> mailboxId, QString to, QString cc, QString bcc,
                                              QString subject, QString body, QString html,
                                              std::optional<Record> existing, std::optional<qint64> replyToId,
                                              bool upload)
{
    // The lists are about to be emptied or replaced: a draft saved now would
    // be written nowhere, so the caller is told it was not saved.
    if (stopping || switching)
        throw StateError(tr("Drafts cannot be saved while the account is being switched or signed out."));
    QPointer<MailStore> self(this);
    const QString asked = existing && existing->has(u"id") ? existing->idText() : QString();
    // The user's unsynced version of a draft that was since replaced by a copy
    // goes on in the copy; the service's version opened anew stays itself.
    const bool ownVersion = existing && existing->isTrue(u"local");
    const QString id = asked.isEmpty() ? uuid() : ownVersion ? ownDraftId(draftCopies, asked) : asked;
    QJsonValue version = existing && existing->has(u"version") ? existing->value(u"version") : QJsonValue(0);
    if (id != asked && !asked.isEmpty()) {
        const qsizetype copy = SyncMerge::indexOfIdText(drafts, id);
        version = copy >= 0 ? drafts[copy].value(u"version") : QJsonValue(0);
    }
    const Record draft = localDraft(id, version, mailboxId, to, cc, bcc, subject, body, html, replyToId);
    // The service's version opened anew and saved starts the user's text
    // again under its id: the copy an earlier version went on in keeps that
    // earlier text, and later saves of this one stay here.
    if (!ownVersion && id == asked)
        draftCopies.remove(id);
    SyncMerge::removeIdText(drafts, id);
    drafts.prepend(draft);
    qCDebug(lcDrafts) << "draft" << id
                      << (id != asked && !asked.isEmpty() ? "saved on the device, in its copy" : "saved on the device");
    co_await saveCache();
    if (!self)
        co_return draft;
    announce();
    const QString copyBefore = draftCopies.value(id);
    // Once the main window holds a window's unsynced draft, only it uploads that draft.
    const bool mainUploads = handsDraftsToMain && heldByMain(*this).contains(id);
    // A window never syncs, so nothing there would clear the offline flag: each save tries again.
    if (upload && !mainUploads && (!offline || handsDraftsToMain)) {
        co_await uploadDrafts();
        if (!self)
            co_return draft;
    }
    // Only the user's own version, or a copy this very save made, continues elsewhere.
    const QString madeCopy = draftCopies.value(id) != copyBefore ? draftCopies.value(id) : QString();
    const QString savedId = ownVersion ? ownDraftId(draftCopies, id) : madeCopy.isEmpty() ? id : madeCopy;
    const qsizetype at = SyncMerge::indexOfIdText(drafts, savedId);
    const Record saved = at >= 0 ? drafts[at] : draft;
    if (!handsDraftsToMain)
        co_return saved;
    RecordList produced;
    for (const QString &made : {id, madeCopy, savedId}) {
        const qsizetype index = made.isEmpty() ? -1 : SyncMerge::indexOfIdText(drafts, made);
        if (index >= 0 && SyncMerge::indexOfIdText(produced, made) < 0)
            produced.append(drafts[index]);
    }
    const std::optional<RecordList> taken = co_await handOverDrafts(this, produced, upload);
    qCDebug(lcWindows) << "draft" << savedId << (taken ? "handed to the main window" : "not taken by the main window");
    if (!self)
        co_return saved;
    // A window's unsynced draft is saved only once the main window holds it.
    if (!taken) {
        if (saved.isTrue(u"local"))
            throw StateError(notHandedOverText());
        co_return saved;
    }
    // The main window's record carries the id and version the service expects next.
    const qsizetype own = SyncMerge::indexOfIdText(produced, savedId);
    co_return own >= 0 && own < taken->size() ? (*taken)[own] : saved;
}

QCoro::Task<std::optional<RecordList>> handOverDrafts(MailStore *store, RecordList produced, bool upload)
{
    QPointer<MailStore> self(store);
    // Only what this save produced and ids known to be done with cross: older
    // records in a window's list would replace newer ones there.
    QJsonArray list;
    for (const Record &draft : std::as_const(produced))
        list.append(draft.json());
    const QSet<QString> finished = store->draftsGone;
    QJsonArray gone;
    for (const QString &id : finished)
        gone.append(id);
    const QString method = QStringLiteral("drafts");
    QJsonObject arguments;
    arguments.insert(QStringLiteral("email"), store->email);
    arguments.insert(QStringLiteral("drafts"), list);
    arguments.insert(QStringLiteral("gone"), gone);
    arguments.insert(QStringLiteral("upload"), upload);
    const std::optional<QJsonObject> answer = co_await MainChannel::deliver(method, arguments);
    if (!self || !answer)
        co_return std::nullopt;
    RecordList kept = rows(answer->value(u"drafts"));
    if (kept.size() != produced.size())
        kept = produced;
    QSet<QString> held = heldByMain(*self);
    for (const QString &id : finished) {
        self->draftsGone.remove(id);
        held.remove(id);
    }
    for (qsizetype i = 0; i < produced.size(); ++i) {
        const QString handed = produced[i].idText();
        const QString now = kept[i].idText();
        if (now.isEmpty())
            continue;
        // The main window's upload gave the text a copy of its own: the window goes on there too.
        if (now != handed) {
            self->draftCopies.insert(handed, now);
            SyncMerge::removeIdText(self->drafts, handed);
        }
        SyncMerge::removeIdText(self->drafts, now);
        self->drafts.prepend(kept[i]);
        if (produced[i].isTrue(u"local")) {
            held.insert(handed);
            held.insert(now);
        }
    }
    setHeldByMain(*self, held);
    co_return kept;
}

QCoro::Task<void> MailStore::uploadDrafts()
{
    co_await draftChain.run([this]() { return uploadDraftsOnce(); });
}

QCoro::Task<void> MailStore::uploadDraftsOnce()
{
    QPointer<MailStore> self(this);
    // A window's drafts the main window took are its to upload: the window's
    // versions of them are stale.
    const QSet<QString> skipped = handsDraftsToMain ? heldByMain(*this) : QSet<QString>();
    QStringList ids;
    for (const Record &draft : std::as_const(drafts))
        if (draft.isTrue(u"local") && !skipped.contains(draft.idText()))
            ids.append(draft.idText());

    for (const QString &id : std::as_const(ids)) {
        const qsizetype at = indexOfLocal(drafts, id);
        if (at < 0)
            continue;
        const Record payload = drafts[at].copy();
        HttpAnswer answer;
        bool reached = true;
        try {
            answer = co_await http->request("POST", url(QStringLiteral("/api/native/drafts/")), headers(),
                                            payload.json(), Call::DraftUpload);
        } catch (const NetworkFailure &) {
            reached = false;
        }
        co_await StopIfGone{self};
        const std::optional<QJsonObject> object = reached ? decodeAnswerObject(answer) : std::nullopt;
        // A 200 without a draft is as good as no answer at all.
        if (!reached || (answer.status == 200 && !(object && object->value(u"draft").isObject()))) {
            qCDebug(lcDrafts) << "draft" << id << "upload:" << (reached ? "no draft in the answer" : "no answer")
                              << "- the rest waits";
            offline = true;
            status = offlineDraftsText();
            announce();
            co_return;
        }
        if (answer.status == 401) {
            qCDebug(lcDrafts) << "draft" << id << "upload: the session was refused";
            co_await expireSession(draftSessionExpiredText());
            co_return;
        }
        if (answer.status != 200 && answer.status != 409) {
            qCDebug(lcDrafts) << "draft" << id << "upload refused: status" << answer.status;
            status = tr("A draft is saved on this device but could not sync (%1).").arg(answer.status);
            announce();
            co_return;
        }

        if (answer.status == 200) {
            const Record service = serviceCopy(object->value(u"draft"), id);
            const qsizetype now = indexOfLocal(drafts, id);
            // Edited while the request was out: the edit stays unsynced, on the service's version.
            const Record kept = now >= 0 && !sameDraftContent(drafts[now], payload)
                                        ? withVersion(drafts[now], service.value(u"version"))
                                        : service;
            SyncMerge::removeIdText(drafts, id);
            drafts.prepend(kept);
            qCDebug(lcDrafts) << "draft" << id << "uploaded, version" << service.value(u"version").toInteger()
                              << (kept.isTrue(u"local") ? "- edited meanwhile, so still unsynced" : "- in sync");
        } else {
            if (!object || !object->value(u"current").isObject()) {
                qCDebug(lcDrafts) << "draft" << id << "upload: conflict without the service's version";
                continue;
            }
            const Record current = serviceCopy(object->value(u"current"), id);
            const qsizetype now = indexOfLocal(drafts, id);
            const Record localSide = now >= 0 ? drafts[now] : payload;
            SyncMerge::removeIdText(drafts, id);
            if (current.isTrue(u"sent")) {
                // Sent elsewhere: the id is spent. The text stays, unsent, as a new draft.
                const Record copy = deviceCopy(localSide);
                draftCopies.insert(id, copy.idText());
                markFoundSent(*this, id);
                if (handsDraftsToMain)
                    draftsGone.insert(id);
                drafts.prepend(copy);
                status = sentElsewhereText();
                qCDebug(lcDrafts) << "draft" << id << "was sent on another device; the changes went on as draft"
                                  << copy.idText();
            } else if (sameDraftContent(current, payload)) {
                drafts.prepend(sameDraftContent(localSide, current) ? current
                                                                    : withVersion(localSide, current.value(u"version")));
                qCDebug(lcDrafts) << "draft" << id << "conflict: the service already held this version";
            } else {
                // The id now holds the other device's version; the user's text goes on in the copy.
                const Record copy = deviceCopy(localSide);
                draftCopies.insert(id, copy.idText());
                drafts.prepend(copy);
                drafts.prepend(current);
                status = bothKeptText();
                qCDebug(lcDrafts) << "draft" << id << "changed on another device; both kept, this device's as"
                                  << copy.idText();
            }
        }
        co_await saveCache();
        co_await StopIfGone{self};
    }
    announce();
}
