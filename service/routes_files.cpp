/*
 * Hands out message attachments through signed links that expire, lets a mailbox owner grant the
 * right to change mail, and draws the pictures used in demo mail. Listing attachments needs a
 * session and signs each link with m_downloadKey; download has no session and relies on that
 * signature instead. Grants work alike: oauthStart stores a random state in m_grants, and
 * oauthGrant later accepts that state in place of a session. File names and media types from mail
 * are reduced to a plain form before they reach a response header.
 */
#include "database.h"
#include "service.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kDownloadSeconds = 10 * 60;
constexpr qint64 kGrantMs = 15 * 60 * 1000;
constexpr qsizetype kFileNameChars = 255;
constexpr qsizetype kMediaTypeChars = 100;

// The separator keeps the two numbers apart: without it, id 1 with expiry 23 and id 12 with expiry
// 3 would both sign as 123. The 32 hash bytes become 43 URL-ready characters, so the link needs no
// further escaping.
QByteArray signature(const QByteArray &key, qint64 attachmentId, qint64 expires)
{
    const QByteArray message = QByteArray::number(attachmentId) + '|' + QByteArray::number(expires);
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Goes through all bytes even after a difference, so the time taken does not tell how much of a
// signature matched. Only a wrong length returns early.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// A sender's media type goes out only in its plain "type/subtype" form.
QByteArray safeMediaType(const QString &type)
{
    // Characters outside Latin-1 turn into question marks here and then fail the token test.
    // Image/PNG comes out as image/png, while text/html; charset=utf-8 falls back because of its
    // semicolon and space.
    const QByteArray ascii = type.trimmed().toLatin1().toLower();
    static const QByteArray fallback = "application/octet-stream";
    if (ascii.isEmpty() || ascii.size() > kMediaTypeChars || ascii.count('/') != 1 || ascii.startsWith('/')
        || ascii.endsWith('/'))
        return fallback;
    for (const char c : ascii) {
        const bool token = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '+'
                           || c == '-' || c == '_';
        if (!token)
            return fallback;
    }
    return ascii;
}

// The name without path separators, quotes or control characters, never empty or a dot name.
QString safeFileName(const QString &name)
{
    QString out;
    // Cutting at 255 UTF-16 units can split a surrogate pair; the half left at the end has no
    // partner and is dropped by the isSurrogate test below.
    const QString cut = name.left(kFileNameChars);
    for (qsizetype i = 0; i < cut.size(); ++i) {
        const QChar c = cut[i];
        if (c.isHighSurrogate() && i + 1 < cut.size() && cut[i + 1].isLowSurrogate()) {
            out.append(c);
            out.append(cut[++i]);
            continue;
        }
        const char16_t u = c.unicode();
        // Format characters include the direction overrides that disguise an extension.
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == u'/' || u == u'\\' || u == u'"'
            || c.category() == QChar::Other_Format || c.isSurrogate())
            continue;
        out.append(c);
    }
    out = out.trimmed();
    // Leading dots go after the separators have been removed, so ../../etc/x first becomes
    // ....etcx and then etcx. A name made of dots alone ends up empty and is replaced.
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    return out.isEmpty() ? u"attachment"_s : out;
}

// Gives a plain ASCII name and, where characters were replaced, the exact one in UTF-8 as well:
// café.pdf yields caf_.pdf and caf%C3%A9.pdf. The quoted part relies on safeFileName having
// removed quotes, backslashes and line breaks. The header ends in CRLF so that download can append
// further lines.
QByteArray contentDisposition(const QString &name)
{
    const QString safe = safeFileName(name);
    QByteArray ascii;
    bool plain = true;
    for (const QChar c : safe) {
        const bool printable = c.unicode() >= 0x20 && c.unicode() < 0x7f;
        ascii.append(printable ? char(c.unicode()) : '_');
        plain = plain && printable;
    }
    QByteArray header = "Content-Disposition: attachment; filename=\"" + ascii + '"';
    if (!plain)
        header += "; filename*=UTF-8''" + QUrl::toPercentEncoding(safe);
    return header + "\r\n";
}

// Both texts are escaped here, so callers pass them plain; escaping them beforehand would show the
// entities to the reader.
QByteArray page(const QString &title, const QString &text)
{
    return (u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>"_s + title.toHtmlEscaped()
            + u"</title></head><body style=\"font-family:sans-serif;max-width:36em;margin:4em auto\"><h1>"_s
            + title.toHtmlEscaped() + u"</h1><p>"_s + text.toHtmlEscaped() + u"</p></body></html>"_s)
            .toUtf8();
}

// Inline styles are allowed because page puts its layout in a style attribute; everything else is
// blocked from loading.
const QByteArray kPageHeaders = "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\n"
                                "X-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n";

} // namespace

// The ownership check has to happen here, since attachmentList lists the files of whatever id it
// is given. A message of another account answers just like one that does not exist.
void Service::attachments(qint64 id, const Session &session, Reply &reply)
{
    if (!db::scalar(u"SELECT 1 FROM messages m JOIN mailboxes b ON b.id = m.mailbox_id"
                    " WHERE m.id = ? AND b.account_id = ?"_s,
                    {id, session.accountId})
                 .isValid()) {
        reply.error(404, u"Message not found."_s);
        return;
    }
    reply.json(200, QJsonObject{{u"attachments"_s, attachmentList(id)}});
}

QJsonArray Service::attachmentList(qint64 id) const
{
    // In seconds, 600 from now, and taken once so that the links of one list expire together.
    const qint64 expires = nowMs() / 1000 + kDownloadSeconds;
    QSqlQuery rows = db::exec(u"SELECT id, name, type, LENGTH(data) FROM attachments WHERE message_id = ? ORDER BY id"_s,
                              {id});
    QJsonArray list;
    while (rows.next()) {
        const qint64 attachment = rows.value(0).toLongLong();
        const QString url = origin() + u"/files/?a="_s + QString::number(attachment) + u"&e="_s
                            + QString::number(expires) + u"&s="_s
                            + QString::fromLatin1(signature(m_downloadKey, attachment, expires));
        list.append(QJsonObject{{u"id"_s, attachment},
                                {u"name"_s, rows.value(1).toString()},
                                {u"type"_s, rows.value(2).toString()},
                                {u"size"_s, rows.value(3).toLongLong()},
                                {u"inline"_s, false},
                                {u"url"_s, url}});
    }
    return list;
}

void Service::download(const HttpRequest &request, Reply &reply)
{
    bool idOk = false, expiresOk = false;
    const qint64 attachment = request.queryValue(u"a"_s).toLongLong(&idOk);
    const qint64 expires = request.queryValue(u"e"_s).toLongLong(&expiresOk);
    const QByteArray given = request.queryValue(u"s"_s).toLatin1();
    // The signature is tested before the expiry, so an altered time is refused as not valid rather
    // than judged as a time. A match also stands in for an account check in the query below.
    if (!idOk || !expiresOk || !sameBytes(given, signature(m_downloadKey, attachment, expires))) {
        reply.error(403, u"This download link is not valid."_s);
        return;
    }
    // A link still works during the very second it names.
    if (expires < nowMs() / 1000) {
        reply.error(410, u"This download link has expired. Open the attachment again."_s);
        return;
    }
    QSqlQuery row = db::exec(u"SELECT name, type, data FROM attachments WHERE id = ?"_s, {attachment});
    if (!row.next()) {
        reply.error(404, u"Attachment not found."_s);
        return;
    }
    // A sender's file must never act as a page of this origin.
    const QByteArray headers = contentDisposition(row.value(0).toString())
                               + "X-Content-Type-Options: nosniff\r\nContent-Security-Policy: sandbox\r\n";
    reply.raw(200, safeMediaType(row.value(1).toString()), row.value(2).toByteArray(), headers);
}

void Service::oauthStart(const QString &provider, const HttpRequest &request, const Session &session, Reply &reply)
{
    if (provider != u"google"_s && provider != u"microsoft"_s) {
        reply.error(400, u"Remove and add this account again to refresh its access."_s);
        return;
    }
    const QString hint = request.queryValue(u"login_hint"_s).trimmed().toLower();
    if (hint.isEmpty()) {
        startConnection(provider, session, reply);
        return;
    }
    const QVariant mailbox = db::scalar(
            u"SELECT id FROM mailboxes WHERE account_id = ? AND address = ? AND provider = ? ORDER BY id LIMIT 1"_s,
            {session.accountId, hint, provider});
    if (!mailbox.isValid()) {
        reply.error(404, u"Mailbox not found."_s);
        return;
    }
    const qint64 now = nowMs();
    // Expired grants are cleared whenever a new one is made for a known mailbox, so abandoned ones
    // do not pile up. erase returns the following entry, which is why the loop header does not
    // advance.
    for (auto it = m_grants.begin(); it != m_grants.end();)
        it = it->expiresMs < now ? m_grants.erase(it) : std::next(it);
    // fillRange writes whole quint32 values, so the length must be a multiple of four: 24 bytes
    // are six values and give a key of 32 characters.
    QByteArray state(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(state.data()), state.size() / 4);
    const QString key = QString::fromLatin1(state.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    m_grants.insert(key, Grant{mailbox.toLongLong(), now + kGrantMs});
    reply.json(200, QJsonObject{{u"url"_s, origin() + u"/oauth/grant/?state="_s + key}});
}

void Service::oauthGrant(const HttpRequest &request, Reply &reply)
{
    const auto it = m_grants.constFind(request.queryValue(u"state"_s));
    if (it == m_grants.cend() || it->expiresMs < nowMs()) {
        reply.raw(404, "text/html; charset=utf-8",
                  page(u"Link expired"_s, u"Start again from Pellmora to allow it to manage this mailbox."_s),
                  kPageHeaders);
        return;
    }
    // The grant stays in the map here, as connectionPage still gets its key.
    if (it->mailboxId == 0) { // a new connection is confirmed on its page
        connectionPage(it.key(), reply);
        return;
    }
    // Copied out because erase below ends the iterator. Erasing makes the link work once; opening
    // it again shows the expired page.
    const qint64 mailbox = it->mailboxId;
    db::exec(u"UPDATE mailboxes SET can_modify = 1 WHERE id = ?"_s, {mailbox});
    m_grants.erase(it);
    const QString address = db::scalar(u"SELECT address FROM mailboxes WHERE id = ?"_s, {mailbox}).toString();
    reply.raw(200, "text/html; charset=utf-8",
              page(u"Pellmora can manage your mail"_s,
                   address + u" is connected again with the rights to archive, delete, move and mark mail."
                             " You can close this window and return to Pellmora."_s),
              kPageHeaders);
}

void Service::demoImage(const QString &name, Reply &reply)
{
    // Names like "harvest-box.svg": drawn here, so demo mail never reaches outside addresses.
    static const QString suffix = u".svg"_s;
    QString stem = name.endsWith(suffix) ? name.chopped(suffix.size()) : QString();
    bool valid = !stem.isEmpty() && stem.size() <= 40;
    for (const QChar c : stem)
        valid = valid && ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-');
    if (!valid) {
        reply.error(404, u"Not found."_s);
        return;
    }
    // The hue must be taken before replace changes stem in place. The same name gets the same
    // colour each time, as qHash is called without a varying seed.
    const int hue = int(qHash(stem) % 360);
    const QString label = stem.replace(u'-', u' ');
    // The label goes in unescaped: the check above leaves letters, digits and hyphens, so it can
    // hold neither markup nor a percent sign. The second hue wraps around the circle, 350 giving
    // 30.
    const QByteArray svg =
            (u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"240\" viewBox=\"0 0 600 240\">"
             "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
             "<stop offset=\"0\" stop-color=\"hsl(%1,60%,55%)\"/><stop offset=\"1\" stop-color=\"hsl(%2,55%,35%)\"/>"
             "</linearGradient></defs><rect width=\"600\" height=\"240\" fill=\"url(#g)\"/>"
             "<circle cx=\"500\" cy=\"60\" r=\"90\" fill=\"#ffffff\" opacity=\"0.15\"/>"
             "<text x=\"32\" y=\"200\" font-family=\"sans-serif\" font-size=\"34\" fill=\"#ffffff\">%3</text></svg>"_s)
                    .arg(hue)
                    .arg((hue + 40) % 360)
                    .arg(label)
                    .toUtf8();
    reply.raw(200, "image/svg+xml", svg, "X-Content-Type-Options: nosniff\r\n");
}
