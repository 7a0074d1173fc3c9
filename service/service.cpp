/*
 * Carries each HTTP request from dispatch, which may play a test fault on it, through route, which
 * turns an exception into a 500, to serve, which picks a handler by path and method. Test control,
 * sign-in, file downloads, the grant pages and the demo pictures are matched before the bearer
 * token is looked up; the rest needs a session. A timer that starts once listen has bound a port
 * delivers scheduled drafts and wakes snoozes. Delivery lets the rules judge the copies first,
 * stores them, then answers the long polls in m_waiters that now have newer mail.
 */
#include "service.h"

#include "database.h"
#include "limits.h"
#include "mailstore.h"
#include "rules.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
const QString kExpired = u"Your session has expired. Sign in again."_s;

void logFailure(const char *what)
{
    std::fprintf(stderr, "pellmora-service: %s\n", what);
}
} // namespace

bool readJsonBody(const HttpRequest &request, Reply &reply, QJsonObject *out)
{
    // A blank body succeeds as an empty object, so a handler sees missing keys and not a 400.
    if (request.body.trimmed().isEmpty()) {
        *out = {};
        return true;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    // Valid JSON that is not an object, such as [1], is refused too. On failure *out keeps its old
    // value.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        reply.error(400, u"The request could not be read."_s);
        return false;
    }
    *out = document.object();
    return true;
}

Service::Service(ServiceConfig config, QObject *parent)
    : QObject(parent), m_config(std::move(config))
{
    m_http = new HttpFrontend(
            [this](HttpRequest &&request, Reply reply) { dispatch(std::move(request), reply); }, this);
    // Hands over the shifted clock, so a clock moved by a test counts there too.
    setAnswerClock([this] { return nowMs(); });
    m_scheduler.setInterval(1000);
    connect(&m_scheduler, &QTimer::timeout, this, &Service::deliverDueDrafts);
    connect(&m_scheduler, &QTimer::timeout, this, &Service::wakeDueSnoozes);
    m_downloadKey.resize(32);
    // Fills the key as 32 / 4 = 8 words. The size must stay a multiple of four, or the last bytes
    // would not be random.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_downloadKey.data()),
                                          m_downloadKey.size() / int(sizeof(quint32)));
    // At least one worker and at most four: 2 cores give 2 threads, 16 cores give 4.
    m_hashers.setMaxThreadCount(qBound(1, QThread::idealThreadCount(), 4));
    m_sorter = new rules::Sorter(this);
}

Service::~Service()
{
    // Blocks until running password checks have ended, while the members are still there.
    m_hashers.waitForDone();
}

quint16 Service::listen()
{
    QHostAddress address;
    // QHostAddress parses numeric addresses only, so the name is mapped by hand.
    if (m_config.host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        address = QHostAddress(QHostAddress::LocalHost);
    else
        address = QHostAddress(m_config.host);
    const quint16 port = m_http->listenGuarded(address, m_config.port, limits::kRequestBytes);
    m_port = port;
    // With port 0 the timer stays off: a service that could not listen delivers and wakes nothing.
    if (port != 0) {
        deliverDueDrafts(); // catch up on schedules that fell due while stopped
        wakeDueSnoozes();
        m_scheduler.start();
    }
    return port;
}

void Service::dispatch(HttpRequest &&request, Reply reply)
{
    // Normally refused from its headers already; this catches what slips past them.
    if (request.body.size() > limits::kRequestBytes) {
        reply.error(413, u"Request too large."_s);
        return;
    }
    // Control paths skip the faults, so that no fault can cut off the control interface.
    if (!request.path.startsWith(u"/control/"_s)) {
        for (qsizetype i = 0; i < m_faults.size(); ++i) {
            if (m_faults[i].path != request.path)
                continue;
            // Copied first, because removeAt destroys the list entry while the fault is still
            // needed. With remaining at 2, the first matching request leaves 1 and the second
            // removes the entry. Several faults for one path are used up in list order, one per
            // request.
            const Fault fault = m_faults[i];
            if (--m_faults[i].remaining <= 0)
                m_faults.removeAt(i);
            applyFault(fault, std::move(request), reply);
            return;
        }
    }
    route(request, reply);
}

void Service::applyFault(const Fault &fault, HttpRequest &&request, Reply reply)
{
    // Dropping wins over a canned answer, and that wins over serving. A fault with neither is a
    // pure delay: the request is then served as usual, if its connection still lives.
    auto act = [this, fault, reply](const HttpRequest &held) mutable {
        if (fault.drop)
            reply.drop();
        else if (fault.status != 0)
            reply.raw(fault.status, fault.contentType, fault.body);
        else if (reply.isAlive())
            route(held, reply);
    };
    if (fault.stallMs <= 0) {
        act(request);
        return;
    }
    // The request must outlive this call, so the timer's functor shares it on the heap. With this
    // as context, the timer does nothing once the service is gone.
    auto held = std::make_shared<HttpRequest>(std::move(request));
    QTimer::singleShot(fault.stallMs, this, [act, held]() mutable { act(*held); });
}

std::optional<Service::Session> Service::authenticate(const HttpRequest &request) const
{
    const QByteArray header = request.header("authorization").trimmed();
    static const QByteArray scheme = "bearer ";
    // The length is tested before first(), which needs that many bytes. A header of only "Bearer "
    // is trimmed to six characters and refused here. The scheme is compared in lower case, so
    // "Bearer" and "BEARER" both pass.
    if (header.size() <= scheme.size() || header.first(scheme.size()).toLower() != scheme)
        return std::nullopt;
    const QString token = QString::fromLatin1(header.mid(scheme.size()).trimmed());
    if (token.isEmpty())
        return std::nullopt;
    const QByteArray hash = auth::tokenHash(token);
    // Tokens are looked up by their hash; an unknown one yields no row and so an invalid QVariant.
    const QVariant account = db::scalar(u"SELECT account_id FROM tokens WHERE token_hash = ?"_s, {hash});
    if (!account.isValid())
        return std::nullopt;
    return Session{account.toLongLong(), hash};
}

void Service::route(const HttpRequest &request, Reply reply)
{
    // Covers only what runs before serve returns. Work that a handler leaves to a later callback
    // is outside this try and has to catch its own exceptions.
    try {
        serve(request, reply);
    } catch (const std::exception &failure) {
        logFailure(failure.what());
        reply.error(500, storageFailedText());
    }
}

void Service::serve(const HttpRequest &request, Reply &reply)
{
    const QString &path = request.path;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";

    if (path.startsWith(u"/control/"_s)) {
        // Needs both the configuration switch and a loopback peer, and is tested before method and
        // content type, so other callers learn nothing from those answers.
        if (!m_config.testControl || !request.isLoopbackPeer()) {
            reply.error(404, u"Not found."_s);
            return;
        }
        if (!post) {
            reply.error(405, u"Method not allowed."_s);
            return;
        }
        // A page in a local browser can post text/plain here without a preflight, never JSON.
        if (!request.isJson()) {
            reply.error(415, u"Send the request as application/json."_s);
            return;
        }
        control(request, reply);
        return;
    }

    if (path == u"/api/native/login/"_s) {
        if (!post)
            reply.error(405, u"Method not allowed."_s);
        else
            login(request, reply);
        return;
    }

    // From here to the session check are pages a browser opens by itself, without a bearer token.
    // Another method on these paths falls through to the session check.
    if (get && path == u"/files/"_s) {
        download(request, reply);
        return;
    }
    if (get && path == u"/oauth/grant/"_s) {
        oauthGrant(request, reply);
        return;
    }
    if (post && path == u"/oauth/grant/"_s) {
        confirmConnection(request, reply);
        return;
    }
    static const QString imagePrefix = u"/demo-images/"_s;
    if (get && path.startsWith(imagePrefix)) {
        demoImage(path.mid(imagePrefix.size()), reply);
        return;
    }

    const std::optional<Session> session = authenticate(request);
    if (!session) {
        reply.error(401, kExpired);
        return;
    }

    // Fixed shapes with bounded digit runs: no backtracking on the request path.
    static const QRegularExpression messagePath(
            u"^/api/native/messages/(\\d{1,18})/(?:(action|undo|state|snooze|attachments)/)?$"_s);
    // Eighteen digits stay below the qint64 limit of about 9.2e18, so toLongLong cannot overflow.
    // A longer id simply does not match.
    static const QRegularExpression mailboxPath(u"^/api/native/mailboxes/(\\d{1,18})/$"_s);
    static const QRegularExpression foldersPath(u"^/api/native/mailboxes/(\\d{1,18})/folders/$"_s);
    static const QRegularExpression browsePath(
            u"^/api/native/mailboxes/(\\d{1,18})/browse/(?:(messages|message|action|attachments)/)?$"_s);
    static const QRegularExpression oauthPath(u"^/api/native/oauth/([a-z]{1,32})/start/$"_s);
    // The path /api/native/messages/42/undo/ gives 42 and "undo"; without the last part sub is
    // empty. Sub is also empty when nothing matched, which is why the branches below test
    // hasMatch() as well.
    const QRegularExpressionMatch match = messagePath.match(path);
    const qint64 messageId = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    const QString sub = match.captured(2);

    // Branches test method and path together, so a known path with a wrong method falls through to
    // serveAccounts and ends as 404 if that declines it. The later patterns are matched only when
    // the branches before them have failed.
    if (get && path == u"/api/native/bootstrap/"_s)
        bootstrap(*session, reply);
    else if (get && path == u"/api/native/messages/"_s)
        messages(request, *session, reply);
    else if (get && match.hasMatch() && sub.isEmpty())
        message(messageId, *session, reply);
    else if (post && match.hasMatch() && sub == u"action"_s)
        messageAction(messageId, request, *session, reply);
    else if (post && match.hasMatch() && sub == u"undo"_s)
        undoMove(messageId, *session, reply);
    else if (post && match.hasMatch() && sub == u"state"_s)
        messageState(messageId, request, *session, reply);
    else if (post && match.hasMatch() && sub == u"snooze"_s)
        snooze(messageId, request, *session, reply);
    else if (get && match.hasMatch() && sub == u"attachments"_s)
        attachments(messageId, *session, reply);
    else if (const auto mailbox = mailboxPath.match(path); request.method == "PATCH" && mailbox.hasMatch())
        updateMailbox(mailbox.captured(1).toLongLong(), request, *session, reply);
    else if (const auto folders = foldersPath.match(path); get && folders.hasMatch())
        mailboxFolders(folders.captured(1).toLongLong(), *session, reply);
    else if (const auto browsing = browsePath.match(path);
             browsing.hasMatch() && (browsing.captured(2) == u"action"_s ? post : get))
        browse(browsing.captured(1).toLongLong(), browsing.captured(2), request, *session, reply);
    else if ((get || post) && path == u"/api/native/search/"_s)
        search(request, *session, reply);
    else if (post && path == u"/api/native/junk/seen/"_s)
        junkSeen(*session, reply);
    else if (const auto oauth = oauthPath.match(path); post && oauth.hasMatch())
        oauthStart(oauth.captured(1), request, *session, reply);
    else if (get && path == u"/api/native/changes/"_s)
        changes(request, *session, reply);
    else if (get && path == u"/api/native/wait/"_s)
        wait(request, *session, reply);
    else if (get && path == u"/api/native/drafts/"_s)
        listDrafts(request, *session, reply);
    else if (post && path == u"/api/native/drafts/"_s)
        saveDraft(request, *session, reply);
    else if (post && path == u"/api/native/send/"_s)
        send(request, *session, reply);
    else if (post && path == u"/api/native/logout/"_s)
        logout(*session, reply);
    else if (!serveAccounts(request, *session, reply))
        reply.error(404, u"Not found."_s);
}

bool Service::hasNewerMail(qint64 accountId, qint64 after) const
{
    // The comparison is strict: after 57, message 58 counts and 57 does not. The folder list is
    // spliced in as constant SQL, since one placeholder cannot stand for a list; the values from
    // the request stay bound.
    return db::scalar(u"SELECT 1 FROM messages m JOIN mailboxes b ON b.id = m.mailbox_id"
                      " WHERE b.account_id = ? AND m.folder IN "_s
                              + QLatin1StringView(mail::kRecentFoldersSql)
                              + u" AND m.id > ? LIMIT 1"_s,
                      {accountId, after})
            .isValid();
}

// Answers every poll of these accounts without looking for a newer id, unlike wakeWaiters. A
// message that returns from a snooze keeps its old id, so that test would miss it.
void Service::answerWaiters(const QSet<qint64> &accounts)
{
    // Keys are collected first, since removing entries inside the loop would invalidate its
    // iterator.
    QList<quint64> done;
    for (auto it = m_waiters.begin(); it != m_waiters.end(); ++it) {
        if (!accounts.contains(it->accountId))
            continue;
        it->reply.json(200, QJsonObject{{u"new"_s, true}});
        done.append(it.key());
    }
    for (quint64 key : std::as_const(done)) {
        Waiter waiter = m_waiters.take(key);
        // Deleting the timer keeps its timeout from firing for a poll already answered.
        delete waiter.timer;
    }
}

qint64 Service::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch() + m_clockOffsetMs;
}

QString Service::origin() const
{
    QString host = m_config.host;
    const QHostAddress address(host);
    // Addresses handed out must be reachable; a wildcard is not an address to visit.
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0 || address == QHostAddress::AnyIPv4
        || address == QHostAddress::Any)
        host = u"127.0.0.1"_s;
    else if (address == QHostAddress::AnyIPv6)
        host = u"::1"_s;
    else if (host.contains(u':'))
        host = u'[' + host + u']';
    // m_port is 0 until listen() has succeeded, so addresses are of use only after that.
    return u"http://"_s + host + u':' + QString::number(m_port);
}

void Service::wakeWaiters(const QSet<qint64> &accounts)
{
    QList<quint64> done;
    for (auto it = m_waiters.begin(); it != m_waiters.end(); ++it) {
        Waiter &waiter = it.value();
        // The account test comes first and spares a query for the others. A poll goes on waiting
        // when the new mail went to a folder outside kRecentFoldersSql, for example because a rule
        // moved it.
        if (!accounts.contains(waiter.accountId) || !hasNewerMail(waiter.accountId, waiter.after))
            continue;
        waiter.reply.json(200, QJsonObject{{u"new"_s, true}});
        done.append(it.key());
    }
    for (quint64 key : std::as_const(done)) {
        Waiter waiter = m_waiters.take(key);
        delete waiter.timer;
    }
}

void Service::deliverDueDrafts()
{
    // Runs from a timer slot, and an exception must not pass through Qt's event loop.
    try {
        deliverDueDraftsOnce();
    } catch (const std::exception &failure) {
        logFailure(failure.what()); // retried on the next tick
    }
}

void Service::deliverDueDraftsOnce()
{
    // Drafts stay scheduled in the table until the verdicts are back, so without this guard every
    // tick would prepare and judge the same ones again.
    if (m_deliveringDue)
        return; // the last tick's drafts are still with the rules
    const qint64 now = nowMs();
    QSqlQuery due = db::exec(
            u"SELECT account_id, draft_id FROM drafts WHERE send_at_ms IS NOT NULL AND send_at_ms <= ?"
            " ORDER BY send_at_ms, seq"_s,
            {now});
    // The rows are copied out and the query is finished before the database is used for anything
    // else.
    QList<QPair<qint64, QString>> drafts;
    while (due.next())
        drafts.append({due.value(0).toLongLong(), due.value(1).toString()});
    due.finish();
    if (drafts.isEmpty())
        return;
    // Copies are judged by their recipients' rules before anything is stored, so no list,
    // change or wait shows one unsorted; a draft changed or unscheduled meanwhile is left.
    auto outgoing = std::make_shared<QList<mail::Outgoing>>();
    QList<mail::NewMessage> copies;
    for (const auto &[account, draftId] : std::as_const(drafts)) {
        std::optional<mail::Outgoing> prepared = mail::prepareDelivery(account, draftId);
        if (!prepared)
            continue;
        copies += prepared->copies;
        outgoing->append(*std::move(prepared));
    }
    // Set before the call, because judge may run the callback at once. Set afterwards, the flag
    // would stay true and stop all later deliveries.
    m_deliveringDue = true;
    m_sorter->judge(copies, [this, outgoing](const QList<rules::Verdict> &verdicts) {
        m_deliveringDue = false;
        QSet<qint64> touched;
        qsizetype at = 0;
        for (mail::Outgoing &delivery : *outgoing) {
            const qsizetype count = delivery.copies.size();
            try {
                // Each delivery has its own transaction, so one that fails does not undo those
                // stored before it.
                db::Transaction transaction;
                if (mail::isCurrent(delivery)) {
                    // Must precede storeDelivery: it puts read state, flag and folder on the
                    // copies about to be stored.
                    rules::settle(verdicts.mid(at, count), delivery.copies);
                    touched.unite(mail::storeDelivery(delivery).accounts);
                    transaction.commit();
                }
            } catch (const std::exception &failure) {
                logFailure(failure.what()); // stays scheduled; retried on the next tick
            }
            // Verdicts lie in one flat list in the order of the copies. With deliveries of 2 and 3
            // copies, the first takes 0 to 1 and the second 2 to 4. The position moves on even
            // when a delivery was skipped or failed, or the next would get its neighbour's
            // verdicts.
            at += count;
        }
        // Polls are answered after the loop, so that wakeWaiters finds the stored copies in its
        // query.
        if (!touched.isEmpty())
            wakeWaiters(touched);
    });
}
