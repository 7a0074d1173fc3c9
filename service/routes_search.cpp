#include "database.h"
#include "livefolders.h"
#include "mailstore.h"
#include "searchquery.h"
#include "service.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSearchPageSize = 50;
// A page stops taking further mailboxes after this long and leaves them to the next
// page, well inside the client's 70 s limit.
constexpr qint64 kSearchBudgetMs = 15000;
constexpr qint64 kSearchCursorFolder = 0;
constexpr qsizetype kPagesMax = 200;

struct Box
{
    qint64 id = 0;
    QString address;
    QString cursor; // "" from the newest
};

// Newest by arrival first: the index is walked backwards from the newest id and
// stops at the page's end, so a common word costs no more than a rare one.
QString searchSql(const search::Query &query, bool fromCursor)
{
    const QString id = u"messages_fts.rowid"_s;
    QString sql = u"SELECT "_s + mail::messageColumns() + live::folderColumns()
                  + u" FROM messages_fts CROSS JOIN messages m ON m.id = messages_fts.rowid"_s
                  + u" JOIN mailboxes b ON b.id = m.mailbox_id"
                    " JOIN provider_folders pf ON pf.mailbox_id = m.mailbox_id AND pf.store = m.folder WHERE "_s
                  + u"messages_fts MATCH ? AND m.mailbox_id = ?"_s;
    if (!query.exclude.isEmpty())
        sql += u" AND m.id NOT IN (SELECT rowid FROM messages_fts WHERE messages_fts MATCH ?)"_s;
    if (query.hasAttachment)
        sql += u" AND m.has_attachments = 1"_s;
    if (query.unread)
        sql += u" AND m.is_read = 0"_s;
    if (query.flagged)
        sql += u" AND m.flagged = 1"_s;
    if (fromCursor)
        sql += u" AND "_s + id + u" < ?"_s;
    return sql + u" ORDER BY "_s + id + u" DESC LIMIT "_s + QString::number(kSearchPageSize + 1);
}

} // namespace

void Service::search(const HttpRequest &request, const Session &session, Reply &reply)
{
    QString text;
    QList<Box> boxes;
    QSqlQuery rows = db::exec(u"SELECT id, address FROM mailboxes WHERE account_id = ? ORDER BY position, id"_s,
                              {session.accountId});
    QList<Box> all;
    while (rows.next())
        all.append(Box{rows.value(0).toLongLong(), rows.value(1).toString(), {}});
    rows.finish();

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
        for (const Box &box : std::as_const(all)) {
            const QString key = QString::number(box.id);
            if (!pages.contains(key))
                continue;
            const QString cursor = pages.value(key).toString();
            if (!pages.value(key).isString() || (!cursor.isEmpty() && !live::readCursor(cursor, kSearchCursorFolder))) {
                reply.error(400, u"Invalid page cursor."_s);
                return;
            }
            boxes.append(Box{box.id, box.address, cursor});
        }
        if (boxes.size() != pages.size()) {
            reply.error(400, u"Invalid page cursor."_s);
            return;
        }
    }

    const search::Query query = search::parse(text.trimmed());
    QJsonArray errors;
    QJsonObject next;
    QList<QJsonObject> results;
    int delayMs = 0;
    QElapsedTimer clock;
    clock.start();
    for (const Box &box : std::as_const(boxes)) {
        if (clock.elapsed() > kSearchBudgetMs) {
            next.insert(QString::number(box.id), box.cursor);
            continue;
        }
        const Trouble slow = trouble(box.id);
        delayMs = qMax(delayMs, slow.delayMs);
        if (slow.failSearch || slow.failBrowse) {
            errors.append(QJsonObject{{u"address"_s, box.address}, {u"mailbox_id"_s, box.id}});
            continue;
        }
        if (query.isEmpty())
            continue;
        live::ensureFolders(box.id);
        // The mailbox term keeps the walk inside this mailbox's part of the index.
        const QString scope = u"box : \"m"_s + QString::number(box.id) + u'"';
        QVariantList binds{query.match.isEmpty() ? scope : scope + u" AND ("_s + query.match + u')', box.id};
        if (!query.exclude.isEmpty())
            binds << query.exclude;
        if (!box.cursor.isEmpty())
            binds << live::readCursor(box.cursor, kSearchCursorFolder)->messageId;
        QSqlQuery found = db::scan(searchSql(query, !box.cursor.isEmpty()), binds);
        int count = 0;
        QString lastTime;
        qint64 lastId = 0;
        while (found.next()) {
            if (count++ == kSearchPageSize) {
                next.insert(QString::number(box.id), live::cursor(lastTime, lastId, kSearchCursorFolder));
                break;
            }
            QJsonObject record = live::liveRecord(found);
            record.insert(u"mailbox_id"_s, box.id);
            results.append(record);
            lastTime = found.value(14).toString();
            lastId = found.value(0).toLongLong();
        }
    }

    std::stable_sort(results.begin(), results.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"received_at"_s).toString() > b.value(u"received_at"_s).toString();
    });
    QJsonArray list;
    for (const QJsonObject &record : std::as_const(results))
        list.append(record);
    QJsonObject answer{{u"results"_s, list}, {u"errors"_s, errors}};
    if (!next.isEmpty())
        answer.insert(u"next"_s, next);
    answerAfter(delayMs, reply, 200, answer);
}
