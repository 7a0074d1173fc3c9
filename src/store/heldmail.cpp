/*
 * Keeps a message and its attachments in one sealed file until it is sent. Writing turns the
 * fields into compact JSON, puts a marker, that JSON and the attachments into one binary stream,
 * seals the stream and replaces the file. Reading takes the same steps backwards and gives nothing
 * at the first mismatch, not a partial message. The two directions share key names, stream version
 * and field order, so they have to change together.
 */
#include "heldmail.h"

#include "cachecipher.h"
#include "cachefile.h"
#include "drafts.h"
#include "isotime.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

constexpr quint32 kMagic = 0x504d4831; // "PMH1"
const QString kSuffix = QStringLiteral(".held");

// Null keeps a missing value apart from an empty string; described() leaves the optional unset for
// it.
QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QByteArray describe(const HeldMail &mail)
{
    const DraftContent &c = mail.content;
    const QJsonObject meta{
            {QStringLiteral("draft_id"), mail.draftId},
            {QStringLiteral("version"), mail.version},
            {QStringLiteral("due_ms"), mail.due.toMSecsSinceEpoch()},
            {QStringLiteral("email"), mail.email},
            {QStringLiteral("server"), mail.server},
            {QStringLiteral("title"), mail.title},
            {QStringLiteral("mailbox_id"), optionalText(c.mailboxId)},
            {QStringLiteral("recipient"), c.to},
            {QStringLiteral("cc"), c.cc},
            {QStringLiteral("bcc"), c.bcc},
            {QStringLiteral("subject"), c.subject},
            {QStringLiteral("body"), c.body},
            {QStringLiteral("html"), c.html},
            {QStringLiteral("reply_to_id"), c.replyToId ? QJsonValue(*c.replyToId) : QJsonValue(QJsonValue::Null)},
    };
    return QJsonDocument(meta).toJson(QJsonDocument::Compact);
}

std::optional<HeldMail> described(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonObject meta = QJsonDocument::fromJson(text, &error).object();
    // The due time is the one required field: other fields that are missing read as empty text or
    // 0, but a message without a due time is refused.
    if (error.error != QJsonParseError::NoError || !meta.value(u"due_ms").isDouble())
        return std::nullopt;
    HeldMail mail;
    mail.draftId = meta.value(u"draft_id").toString();
    mail.version = meta.value(u"version").toInteger();
    mail.due = QDateTime::fromMSecsSinceEpoch(meta.value(u"due_ms").toInteger(), Qt::UTC);
    mail.email = meta.value(u"email").toString();
    mail.server = meta.value(u"server").toString();
    mail.title = meta.value(u"title").toString();
    DraftContent &c = mail.content;
    if (meta.value(u"mailbox_id").isString())
        c.mailboxId = meta.value(u"mailbox_id").toString();
    c.to = meta.value(u"recipient").toString();
    c.cc = meta.value(u"cc").toString();
    c.bcc = meta.value(u"bcc").toString();
    c.subject = meta.value(u"subject").toString();
    c.body = meta.value(u"body").toString();
    c.html = meta.value(u"html").toString();
    if (meta.value(u"reply_to_id").isDouble())
        c.replyToId = meta.value(u"reply_to_id").toInteger();
    return mail;
}

} // namespace

namespace HeldMailFiles {

QString folder(const QString &dataDirectory, bool production)
{
    return dataDirectory + (production ? QStringLiteral("/held-mail.production.v1") : QStringLiteral("/held-mail.v1"));
}

// The uuid keeps two messages of the same millisecond apart. The millisecond count has 13 digits
// until the year 2286, so comparing names as text compares times.
QString newPath(const QString &folder)
{
    // Named by time first, so a listing reads them back in the order they were sent.
    return folder + u'/' + QString::number(QDateTime::currentMSecsSinceEpoch()) + u'-' + uuid() + kSuffix;
}

bool write(const QString &path, const QByteArray &key, const HeldMail &mail)
{
    QByteArray plain;
    {
        QDataStream out(&plain, QIODevice::WriteOnly);
        // Writing and reading name the same stream version, so a newer Qt does not change the byte
        // layout.
        out.setVersion(QDataStream::Qt_6_4);
        out << kMagic << describe(mail) << quint32(mail.attachments.size());
        for (const MailStore::Attachment &file : mail.attachments)
            out << file.name << file.type << file.bytes;
        if (out.status() != QDataStream::Ok)
            return false;
    }
    // An empty result counts as a failed seal, and then an earlier file at `path` is left as it
    // was.
    const QByteArray sealed = sealCacheBytes(key, plain);
    return !sealed.isEmpty() && replaceFileDurably(path, sealed);
}

std::optional<HeldMail> read(const QString &path, const QByteArray &key)
{
    const std::optional<QByteArray> file = readWholeFile(path);
    const std::optional<QByteArray> plain = file ? openCacheBytes(*file, key) : std::nullopt;
    if (!plain)
        return std::nullopt;
    // The tag proves the bytes are what this program wrote with this key.
    QDataStream in(*plain);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    QByteArray text;
    quint32 count = 0;
    in >> magic >> text >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic)
        return std::nullopt;
    std::optional<HeldMail> mail = described(text);
    if (!mail)
        return std::nullopt;
    for (quint32 i = 0; i < count; ++i) {
        MailStore::Attachment attachment;
        in >> attachment.name >> attachment.type >> attachment.bytes;
        // A count larger than the attachments present runs out of data here, and the whole message
        // is refused so that none is returned with files missing.
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        mail->attachments.append(std::move(attachment));
    }
    return mail;
}

QStringList list(const QString &folder)
{
    QStringList paths;
    const QDir dir(folder);
    // A folder that does not exist gives an empty list; files with another ending are passed over.
    for (const QString &name : dir.entryList({u'*' + kSuffix}, QDir::Files, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

void removeAll(const QString &dataDirectory, bool production)
{
    // Goes through list(), so only files with the held ending are removed; the folder itself and
    // the other profile's folder stay.
    for (const QString &path : list(folder(dataDirectory, production)))
        QFile::remove(path);
}

} // namespace HeldMailFiles
