#include "database.h"
#include "livefolders.h"
#include "mailstore.h"
#include "searchquery.h"
#include "service.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSearchPageSize = 50;
// A page stops taking further mailboxes after this long and leaves them to the next
// page, well inside the client's 70 s limit.
constexpr qint64 kSearchBudgetMs = 15000;
constexpr qint64 kSearchCursorFolder = 0;
constexpr qsizetype kPagesMax = 200;
constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();

struct Box
{
    qint64 id = 0;
    QString address;
    QString cursor;        // "" from the newest
    qint64 below = kNoLimit; // ids at or above this were on earlier pages
    int delayMs = 0;
    bool fails = false;
    QList<qint64> hits;
    QString lastTime;
    bool more = false; // a hit beyond this page exists
};

// Hits newest by arrival first: the index is walked backwards from the newest id and
// stops at the page's end, so a common word costs no more than a rare one. Only ids
// are read here; the records of the page are read in one go afterwards.
QString walkSql(const search::Query &query)
{
    QString sql = u"SELECT messages_fts.rowid, m.received_at"
                  " FROM messages_fts CROSS JOIN messages m ON m.id = messages_fts.rowid"
                  " CROSS JOIN provider_folders pf ON pf.mailbox_id = m.mailbox_id AND pf.store = m.folder"
                  " WHERE messages_fts MATCH ?"_s;
    if (!query.exclude.isEmpty())
        sql += u" AND m.id NOT IN (SELECT rowid FROM messages_fts WHERE messages_fts MATCH ?)"_s;
    if (query.hasAttachment)
        sql += u" AND m.has_attachments = 1"_s;
    if (query.unread)
        sql += u" AND m.is_read = 0"_s;
    if (query.flagged)
        sql += u" AND m.flagged = 1"_s;
    return sql + u" AND messages_fts.rowid < ? ORDER BY messages_fts.rowid DESC LIMIT "_s
           + QString::number(kSearchPageSize + 1);
}

// The mailbox term keeps the walk inside this mailbox's part of the index.
QString scopedMatch(const search::Query &query, qint64 mailboxId)
{
    const QString scope = u"box : \"m"_s + QString::number(mailboxId) + u'"';
    return query.match.isEmpty() ? scope : scope + u" AND ("_s + query.match + u')';
}

// Takes the box's hits below its cursor until its page is full, and notes whether
// more follow.
void walk(const search::Query &query, Box &box)
{
    QSqlQuery &rows = db::prepared(walkSql(query));
    QVariantList binds{scopedMatch(query, box.id)};
    if (!query.exclude.isEmpty())
        binds << query.exclude;
    binds << box.below;
    db::run(rows, binds);
    while (rows.next()) {
        if (box.hits.size() == kSearchPageSize) {
            box.more = true;
            break;
        }
        box.hits.append(rows.value(0).toLongLong());
        box.lastTime = rows.value(1).toString();
    }
    rows.finish();
}

// The records of the page's hits, newest first; ties in the account's mailbox order.
QSqlQuery &pageRecords(const QList<qint64> &ids)
{
    QByteArray list = "[";
    for (const qint64 id : ids) {
        if (list.size() > 1)
            list += ',';
        list += QByteArray::number(id);
    }
    list += ']';
    QSqlQuery &rows = db::prepared(
            u"SELECT m.id, m.mailbox_id, b.address, m.sender, m.recipients, m.cc, m.subject, m.preview,"
            " m.html <> '', m.has_attachments, m.is_read, m.flagged, m.received_at, m.snoozed_until, m.thread,"
            " pf.id, pf.folder_id, pf.name"
            " FROM messages m JOIN mailboxes b ON b.id = m.mailbox_id"
            " JOIN provider_folders pf ON pf.mailbox_id = m.mailbox_id AND pf.store = m.folder"
            " WHERE m.id IN (SELECT value FROM json_each(?))"
            " ORDER BY m.received_at DESC, b.position, b.id, m.id DESC"_s);
    db::run(rows, {QString::fromLatin1(list)});
    return rows;
}

// JSON text of a string, escaped as RFC 8259 asks.
void appendText(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    qsizetype run = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = uchar(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8.constData() + run, i - run);
        run = i + 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    out.append(utf8.constData() + run, utf8.size() - run);
    out += '"';
}

void appendMember(QByteArray &out, const char *name)
{
    out += ",\"";
    out += name;
    out += "\":";
}

// One result as a live list record: the list record without id and body, plus
// "mailbox_id", "ref", "folder" and "folder_name". Written directly: a page holds
// up to 50 records per mailbox and building JSON objects for them costs more than
// reading them.
void appendRecord(QByteArray &out, const QSqlQuery &row)
{
    const auto flag = [&row](int column) { return row.value(column).toInt() != 0 ? "true" : "false"; };
    out += "{\"mailbox_id\":";
    out += QByteArray::number(row.value(1).toLongLong());
    appendMember(out, "address");
    appendText(out, row.value(2).toString());
    appendMember(out, "sender");
    appendText(out, row.value(3).toString());
    appendMember(out, "recipients");
    appendText(out, row.value(4).toString());
    appendMember(out, "cc");
    appendText(out, row.value(5).toString());
    appendMember(out, "subject");
    appendText(out, row.value(6).toString());
    appendMember(out, "preview");
    appendText(out, row.value(7).toString());
    appendMember(out, "has_html");
    out += flag(8);
    appendMember(out, "has_attachments");
    out += flag(9);
    appendMember(out, "is_read");
    out += flag(10);
    appendMember(out, "flagged");
    out += flag(11);
    appendMember(out, "received_at");
    appendText(out, row.value(12).toString());
    appendMember(out, "snoozed_until");
    if (row.value(13).isNull())
        out += "null";
    else
        appendText(out, row.value(13).toString());
    appendMember(out, "thread");
    appendText(out, row.value(14).toString());
    appendMember(out, "ref");
    appendText(out, live::ref(row.value(0).toLongLong(), row.value(15).toLongLong()));
    appendMember(out, "folder");
    appendText(out, row.value(16).toString());
    appendMember(out, "folder_name");
    appendText(out, row.value(17).toString());
    out += '}';
}

} // namespace

void Service::search(const HttpRequest &request, const Session &session, Reply &reply)
{
    QElapsedTimer clock;
    clock.start();
    QString text;
    QList<Box> all;
    QSqlQuery &mailboxes = db::prepared(
            u"SELECT b.id, b.address, COALESCE(t.delay_ms, 0), COALESCE(t.fail_browse, 0) OR COALESCE(t.fail_search, 0)"
            " FROM mailboxes b LEFT JOIN mailbox_trouble t ON t.mailbox_id = b.id"
            " WHERE b.account_id = ? ORDER BY b.position, b.id"_s);
    db::run(mailboxes, {session.accountId});
    while (mailboxes.next()) {
        Box box;
        box.id = mailboxes.value(0).toLongLong();
        box.address = mailboxes.value(1).toString();
        box.delayMs = mailboxes.value(2).toInt();
        box.fails = mailboxes.value(3).toInt() != 0;
        all.append(box);
    }
    mailboxes.finish();

    QList<Box> boxes;
    if (request.method == "GET") {
        text = request.queryValue(u"q"_s);
        boxes = all;
    } else {
        QJsonObject body;
        if (!readJsonBody(request, reply, &body))
            return;
        text = body.value(u"q"_s).toString();
        const QJsonObject pages = body.value(u"pages"_s).toObject();
        if (pages.size() > kPagesMax) {
            reply.error(400, u"Invalid page cursor."_s);
            return;
        }
        // Mailboxes continue in the account's order, each from where its last page ended.
        for (Box box : std::as_const(all)) {
            const QString key = QString::number(box.id);
            if (!pages.contains(key))
                continue;
            box.cursor = pages.value(key).toString();
            if (!pages.value(key).isString()) {
                reply.error(400, u"Invalid page cursor."_s);
                return;
            }
            if (!box.cursor.isEmpty()) {
                const auto from = live::readCursor(box.cursor, kSearchCursorFolder);
                if (!from) {
                    reply.error(400, u"Invalid page cursor."_s);
                    return;
                }
                box.below = from->messageId;
            }
            boxes.append(box);
        }
        if (boxes.size() != pages.size()) {
            reply.error(400, u"Invalid page cursor."_s);
            return;
        }
    }

    const search::Query query = search::parse(text.trimmed());
    QJsonArray errors;
    QJsonObject next;
    int delayMs = 0;
    QList<Box *> searched; // in the account's order
    for (Box &box : boxes) {
        delayMs = qMax(delayMs, box.delayMs);
        if (box.fails) {
            errors.append(QJsonObject{{u"address"_s, box.address}, {u"mailbox_id"_s, box.id}});
            continue;
        }
        if (query.isEmpty())
            continue;
        live::ensureFolders(box.id);
        searched.append(&box);
    }

    for (Box *box : std::as_const(searched)) {
        // Left to the next page, from where it was.
        if (clock.elapsed() > kSearchBudgetMs)
            box->more = true;
        else
            walk(query, *box);
    }

    QList<qint64> ids;
    for (const Box *box : std::as_const(searched)) {
        ids += box->hits;
        if (box->more)
            next.insert(QString::number(box->id),
                        box->hits.isEmpty() ? box->cursor
                                            : live::cursor(box->lastTime, box->hits.last(), kSearchCursorFolder));
    }

    QByteArray answer = "{\"results\":[";
    if (!ids.isEmpty()) {
        QSqlQuery &rows = pageRecords(ids);
        bool first = true;
        while (rows.next()) {
            if (!first)
                answer += ',';
            first = false;
            appendRecord(answer, rows);
        }
        rows.finish();
    }
    answer += "],\"errors\":";
    answer += QJsonDocument(errors).toJson(QJsonDocument::Compact);
    if (!next.isEmpty()) {
        answer += ",\"next\":";
        answer += QJsonDocument(next).toJson(QJsonDocument::Compact);
    }
    answer += '}';
    if (delayMs <= 0) {
        reply.raw(200, "application/json", answer);
        return;
    }
    QTimer::singleShot(delayMs, this, [reply, answer]() mutable { reply.raw(200, "application/json", answer); });
}
