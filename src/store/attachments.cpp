/*
 * Loads and caches the attachment list of a message, and prepares file names, sizes and kinds for
 * display. The lists and their load times live in the store, keyed by message id; loadAttachments
 * writes both and announces each change, while attachmentsOf and isFresh only read them. A load
 * spans an await, during which the store may go away or switch profile, so both are checked before
 * results are written. The functions at the end depend on their arguments alone.
 */
#include "attachments.h"

#include "errors.h"
#include "mailboxapi.h"
#include "mailstore.h"
#include "neverresume.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLocale>
#include <QPointer>

namespace Attachments {

namespace {

// Stored messages ask by id; a live message, while its live folder is open,
// asks its mailbox's browser by folder and reference.
QUrl requestUrl(const MailStore &store, const Record &message)
{
    if (!message.isTrue(u"live") || !store.liveFolder)
        return store.url(QStringLiteral("/api/native/messages/%1/attachments/").arg(message.idText()));
    // Without a folder_id the open live folder is used. If the key is there but text() comes back
    // empty, the value is converted through QVariant, so a number such as 12 becomes "12".
    QString folder = message.text(u"folder_id");
    if (!message.has(u"folder_id"))
        folder = store.liveFolder->idText();
    else if (folder.isEmpty())
        folder = message.value(u"folder_id").toVariant().toString();
    const QString ref = message.value(u"ref").toVariant().toString();
    const QString mailbox = message.value(u"mailbox_id").toVariant().toString();
    return store.url(QStringLiteral("/api/native/mailboxes/%1/browse/attachments/").arg(mailbox),
                     {{QStringLiteral("folder"), folder}, {QStringLiteral("ref"), ref}});
}

// A live answer of 409 with "reconnect" marks the mailbox as not modifiable.
void checkReconnect(MailStore &store, const Record &message, const HttpAnswer &answer)
{
    // Answers that do not fit return quietly and are left to the caller's normal decoding.
    if (answer.status != 409 || !message.isTrue(u"live"))
        return;
    const auto body = decodeAnswerObject(answer);
    // Only a JSON true counts; the text "true" does not.
    if (!body || body->value(u"reconnect") != QJsonValue(true))
        return;
    const qsizetype i = indexOfId(store.mailboxes, message.value(u"mailbox_id"));
    if (i < 0)
        return;
    // The mark is set before the throw because loadAttachments catches everything: the exception
    // ends there, but the changed mailbox stays in the store.
    store.mailboxes[i].set(QStringLiteral("can_modify"), false);
    throw ReconnectNeeded(store.mailboxes[i]);
}

} // namespace

// A live message may lack the has_attachments key altogether. That means unknown rather than no,
// so it is worth asking.
bool mayHaveAttachments(const Record &message)
{
    return message.isTrue(u"has_attachments") || (message.isTrue(u"live") && message.value(u"has_attachments").isUndefined());
}

// The pointer leads into the store's own container, so do not keep it across a change to
// attachmentLists.
const MailStore::AttachmentEntry *attachmentsOf(const MailStore &store, const Record &message)
{
    const std::optional<qint64> id = message.id();
    if (!id)
        return nullptr;
    const auto it = store.attachmentLists.constFind(*id);
    return it == store.attachmentLists.constEnd() ? nullptr : &*it;
}

bool isFresh(const MailStore &store, const Record &message, const QDateTime &now)
{
    const std::optional<qint64> id = message.id();
    if (!id)
        return false;
    const auto it = store.attachmentLoadTimes.constFind(*id);
    // Integer division drops the seconds: 539 s gives 8 and is fresh, 540 s gives 9 and is not.
    return it != store.attachmentLoadTimes.constEnd() && it->secsTo(now) / 60 < 9;
}

// The message is taken by value so that it outlives the suspension. The early returns run before
// anything is written, so a call that has nothing to load leaves the store unchanged and announces
// nothing.
QCoro::Task<void> loadAttachments(MailStore *store, Record message)
{
    const std::optional<qint64> id = message.id();
    if (!id)
        co_return;
    const MailStore::AttachmentEntry *entry = attachmentsOf(*store, message);
    if (entry && isFresh(*store, message))
        co_return;
    if (!mayHaveAttachments(message))
        co_return;
    // A message window shows its message before it has read the session: it
    // asks again once it has, so nothing fails for want of a token.
    if (!store->token)
        co_return;
    if (entry && entry->state == MailStore::AttachmentEntry::Loading)
        co_return;
    // This replaces an expired or failed entry before the request starts. The insert may move the
    // container's contents, so `entry` must not be used from here on.
    store->attachmentLists.insert(*id, {});
    store->announce();

    QPointer<MailStore> self(store);
    // Remembered before the await, to tell afterwards whether the lists still belong to the same
    // profile.
    const quint64 generation = store->profileGeneration();
    // Starts as Failed, so an exception at any step below leaves the right state without further
    // work.
    MailStore::AttachmentEntry result{MailStore::AttachmentEntry::Failed, {}};
    try {
        const HttpAnswer answer = co_await store->http->request("GET", requestUrl(*store, message), store->headers(),
                                                                std::nullopt, Call::Attachments);
        co_await StopIfGone{self};
        if (store->profileGeneration() != generation)
            co_return;
        // Runs ahead of the general decoding so that a reconnect answer can still mark its
        // mailbox.
        checkReconnect(*store, message, answer);
        const QJsonObject body = MailboxApi::json(answer);
        for (const Record &file : rows(body.value(u"attachments"))) {
            if (!file.isTrue(u"inline"))
                result.list.append(file);
        }
        result.state = MailStore::AttachmentEntry::Loaded;
    } catch (...) {
    }
    // A request that throws skips the check inside the try block, so the store is checked again
    // before it is touched.
    co_await StopIfGone{self};
    // The lists now belong to another profile or account.
    if (store->profileGeneration() != generation)
        co_return;
    store->attachmentLists.insert(*id, result);
    // Only a successful load gets a time. After a failure the old time goes too, so isFresh is
    // false and the next call can try again.
    if (result.state == MailStore::AttachmentEntry::Loaded)
        store->attachmentLoadTimes.insert(*id, QDateTime::currentDateTime());
    else
        store->attachmentLoadTimes.remove(*id);
    store->announce();
}

} // namespace Attachments

QString fileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QCoreApplication::translate("Attachments", "%1 B").arg(bytes);
    // Rounded to whole kilobytes: 1536 bytes give 1.5 and show as "2 KB". From 1048576 bytes on,
    // one decimal is kept.
    if (bytes < 1048576)
        return QCoreApplication::translate("Attachments", "%1 KB").arg(qRound64(double(bytes) / 1024.0));
    return QCoreApplication::translate("Attachments", "%1 MB").arg(double(bytes) / 1048576.0, 0, 'f', 1);
}

QString shownFileName(const QString &name)
{
    constexpr qsizetype kFileNameChars = 255;
    QString out;
    // The cut comes before the cleaning, so removed characters count towards the 255. It may split
    // a surrogate pair; the lone half left at the end is dropped by the isSurrogate test below.
    const QStringView cut = QStringView(name).left(kFileNameChars);
    for (qsizetype i = 0; i < cut.size(); ++i) {
        const QChar c = cut[i];
        if (c.isHighSurrogate() && i + 1 < cut.size() && cut[i + 1].isLowSurrogate()) {
            // Tag characters and the like are invisible too.
            if (QChar::category(QChar::surrogateToUcs4(c, cut[i + 1])) != QChar::Other_Format) {
                out.append(c);
                out.append(cut[i + 1]);
            }
            // Steps over the low half, which was kept or dropped together with the high one.
            ++i;
            continue;
        }
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == u'/' || u == u'\\' || u == u'"'
            || c.category() == QChar::Other_Format || c.isSurrogate())
            continue;
        out.append(c);
    }
    // Trimming first exposes dots that stood behind white space: " ..a/b.txt" has become "
    // ..ab.txt" here and ends as "ab.txt".
    out = out.trimmed();
    qsizetype dots = 0;
    while (dots < out.size() && out[dots] == u'.')
        ++dots;
    out.remove(0, dots);
    return out.isEmpty() ? QStringLiteral("attachment") : out;
}

FileKind fileKind(const QString &name)
{
    // Only the part after the last dot decides: "a.tar.gz" gives "gz", an archive. A name without
    // a dot has an empty extension and falls through to Other.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    static const QStringList images{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("gif"), QStringLiteral("heic"), QStringLiteral("webp")};
    static const QStringList archives{QStringLiteral("zip"), QStringLiteral("rar"), QStringLiteral("7z"),
                                      QStringLiteral("gz"), QStringLiteral("tar")};
    static const QStringList tables{QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("csv"),
                                    QStringLiteral("numbers")};
    if (images.contains(ext))
        return FileKind::Image;
    if (ext == u"pdf")
        return FileKind::Pdf;
    if (archives.contains(ext))
        return FileKind::Archive;
    if (tables.contains(ext))
        return FileKind::Table;
    return FileKind::Other;
}
