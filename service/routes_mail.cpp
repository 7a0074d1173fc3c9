#include "database.h"
#include "limits.h"
#include "mailstore.h"
#include "paging.h"
#include "service.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMessagePageSize = 500;
constexpr int kChangesPageSize = 100;

// CROSS JOIN keeps messages as the outer loop so SQLite walks the id order and stops at
// the limit instead of sorting every message of the account for each page.
QString listSql(const QString &folders, const QString &extraCondition, const QString &order, int limit)
{
    return u"SELECT "_s + mail::messageColumns()
           + u" FROM messages m CROSS JOIN mailboxes b ON b.id = m.mailbox_id"
             " WHERE b.account_id = ? AND m.folder IN "_s
           + folders + u" AND "_s + extraCondition
           + u" ORDER BY "_s + order + u" LIMIT "_s + QString::number(limit);
}

QString recentListSql(const QString &extraCondition, const QString &order, int limit)
{
    return listSql(QLatin1StringView(mail::kRecentFoldersSql), extraCondition, order, limit);
}

// Reads an optional non-negative integer query item; false when present but malformed.
bool readCursor(const HttpRequest &request, const QString &name, qint64 *value)
{
    *value = -1;
    if (!request.hasQueryItem(name))
        return true;
    bool ok = false;
    const qint64 parsed = request.queryValue(name).toLongLong(&ok);
    if (!ok || parsed < 0)
        return false;
    *value = parsed;
    return true;
}

// Appends list rows until the page is full by count or by text size.
struct PageFiller
{
    int maxCount;
    QJsonArray list;
    qsizetype chars = 0;

    bool full() const { return list.size() >= maxCount || (chars >= limits::kPageChars && !list.isEmpty()); }
    void add(const QSqlQuery &row)
    {
        list.append(mail::messageRecord(row, false));
        chars += mail::recordTextSize(row);
    }
};

} // namespace

void Service::messages(const HttpRequest &request, const Session &session, Reply &reply)
{
    qint64 before = -1;
    if (request.hasQueryItem(u"before"_s)) {
        before = paging::position(request.queryValue(u"before"_s));
        if (before < 0) {
            reply.error(400, u"Invalid page cursor."_s);
            return;
        }
    }
    // The archive list pages like the recent list; no other folder is listed here.
    QString folders = QLatin1StringView(mail::kRecentFoldersSql);
    if (request.hasQueryItem(u"folder"_s)) {
        if (request.queryValue(u"folder"_s) != u"archive"_s) {
            reply.error(400, u"Unknown folder."_s);
            return;
        }
        folders = u"('archive')"_s;
    }
    QSqlQuery rows = db::exec(listSql(folders, before < 0 ? u"1"_s : u"m.id < ?"_s, u"m.id DESC"_s,
                                      kMessagePageSize + 1),
                              before < 0 ? QVariantList{session.accountId}
                                         : QVariantList{session.accountId, before});
    PageFiller page{kMessagePageSize, {}};
    bool more = false;
    while (rows.next()) {
        if (page.full()) {
            more = true;
            break;
        }
        page.add(rows);
    }
    QJsonValue next = QJsonValue::Null;
    if (more) {
        const QJsonObject last = page.list.last().toObject();
        next = paging::cursor(last.value(u"received_at"_s).toString(), last.value(u"id"_s).toInteger());
    }
    reply.json(200, QJsonObject{{u"messages"_s, page.list}, {u"next_before"_s, next}});
}

void Service::message(qint64 id, const Session &session, Reply &reply)
{
    QSqlQuery row = db::exec(u"SELECT "_s + mail::messageColumns()
                                     + u" FROM messages m JOIN mailboxes b ON b.id = m.mailbox_id"
                                       " WHERE m.id = ? AND b.account_id = ?"_s,
                             {id, session.accountId});
    if (!row.next()) {
        reply.error(404, u"Message not found."_s);
        return;
    }
    reply.json(200, QJsonObject{{u"message"_s, mail::messageRecord(row, true)}});
}

void Service::changes(const HttpRequest &request, const Session &session, Reply &reply)
{
    qint64 after = -1;
    if (!readCursor(request, u"after"_s, &after)) {
        reply.error(400, u"Invalid page cursor."_s);
        return;
    }
    QSqlQuery rows = db::exec(recentListSql(u"m.id > ?"_s, u"m.id ASC"_s, kChangesPageSize),
                              {session.accountId, qMax<qint64>(after, 0)});
    // A page cut short by size ends the client's refresh early; the long poll
    // then reports the rest as new mail.
    PageFiller page{kChangesPageSize, {}};
    while (!page.full() && rows.next())
        page.add(rows);
    reply.json(200, QJsonObject{{u"messages"_s, page.list}});
}

void Service::wait(const HttpRequest &request, const Session &session, Reply reply)
{
    qint64 after = -1;
    if (!readCursor(request, u"after"_s, &after)) {
        reply.error(400, u"Invalid page cursor."_s);
        return;
    }
    after = qMax<qint64>(after, 0);
    // Shorter than the client's pause after a "new" that brought nothing, so it cannot loop.
    constexpr qint64 kRecentWakeMs = 3000;
    const qint64 woke = m_snoozeWokeMs.value(session.accountId, -1);
    const bool recentWake = woke >= 0 && QDateTime::currentMSecsSinceEpoch() - woke < kRecentWakeMs;
    if (recentWake || hasNewerMail(session.accountId, after)) {
        reply.json(200, QJsonObject{{u"new"_s, true}});
        return;
    }
    const quint64 key = m_nextWaiter++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, key]() {
        Waiter waiter = m_waiters.take(key);
        waiter.reply.json(200, QJsonObject{{u"new"_s, false}});
        if (waiter.timer)
            waiter.timer->deleteLater();
    });
    m_waiters.insert(key, Waiter{session.accountId, after, reply, timer});
    timer->start(m_config.waitSeconds * 1000);
}
