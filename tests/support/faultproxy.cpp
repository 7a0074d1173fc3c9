/*
 * Sits between an HTTP client and a service on the same machine and spoils some of the requests in
 * a repeatable way. Each client connection handles one request at a time: its bytes are collected
 * until the request is whole, a fault is drawn for it, and it is then answered here, dropped or
 * forwarded. Faults that concern the answer are applied once the service's answer is complete. The
 * connection then reads its next request or closes. Closed connections leave the shared list at
 * once but are deleted later, so queued callbacks look them up there first.
 */
#include "faultproxy.h"

#include <QMetaEnum>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cctype>

#include <optional>

namespace {

// A request held by a stall is let go after this long even if the client
// still waits (no client waits that long).
constexpr int kStallLimitMs = 200000;
// A long-poll answer held behind later answers goes out after this long at
// the latest.
constexpr int kReorderLimitMs = 8000;

quint64 mix(quint64 x)
{
    // splitmix64's finaliser: every input bit reaches every output bit.
    x += 0x9e3779b97f4a7c15ULL;
    // The shifts carry high bits down and the multiplications carry low bits up. Unsigned overflow
    // wraps, which is intended here.
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// FNV-1a over UTF-16 units. It takes no per-process seed, so a kind hashes alike in every run, and
// repeating a run's faults from its seed depends on that.
quint64 textHash(const QString &text)
{
    quint64 h = 0xcbf29ce484222325ULL;
    for (const QChar c : text)
        h = (h ^ c.unicode()) * 0x100000001b3ULL;
    return h;
}

// Where a message that starts with a head ends, found from its framing
// only. Nothing while it is not complete; bodyUntilClose when its body runs
// to the end of the connection.
struct Framing
{
    qsizetype headEnd = -1; // just after "\r\n\r\n"
    qsizetype end = -1;     // just after the message, -1 while incomplete
    // Set for answers only. end stays -1 with it, because only the closing of the connection tells
    // that the body is complete.
    bool untilClose = false;
    bool closes = false;    // "Connection: close"
};

// Takes the first usable length. A negative or unreadable one is passed over as if the line were
// absent, and trimming removes the '\r' that splitting at '\n' leaves.
std::optional<qint64> contentLength(const QByteArray &head)
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        if (line.left(colon).trimmed().toLower() == "content-length") {
            bool ok = false;
            const qint64 length = line.mid(colon + 1).trimmed().toLongLong(&ok);
            if (ok && length >= 0)
                return length;
        }
    }
    return std::nullopt;
}

// name and value must be given in lower case. The value is searched for within the header's text,
// so "close" is also found in "keep-alive, close".
bool hasHeaderValue(const QByteArray &head, const QByteArray &name, const QByteArray &value)
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon >= 0 && line.left(colon).trimmed().toLower() == name
            && line.mid(colon + 1).trimmed().toLower().contains(value))
            return true;
    }
    return false;
}

// The end of a chunked body that starts at `from`, or -1 while incomplete.
qsizetype chunkedEnd(const QByteArray &data, qsizetype from)
{
    qsizetype at = from;
    for (;;) {
        const qsizetype lineEnd = data.indexOf("\r\n", at);
        if (lineEnd < 0)
            return -1;
        bool ok = false;
        // Sizes are hexadecimal and may carry an extension after ';'. For "4\r\nWiki\r\n0\r\n\r\n"
        // from 0, the first chunk moves at to 3 and then 9, the zero chunk to 12, and the empty
        // line there ends the body at 14.
        const qint64 size = data.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return -1;
        at = lineEnd + 2;
        if (size == 0) {
            // Trailers, then an empty line.
            for (;;) {
                const qsizetype end = data.indexOf("\r\n", at);
                if (end < 0)
                    return -1;
                if (end == at)
                    return end + 2;
                at = end + 2;
            }
        }
        // The two extra bytes are the line break that closes the chunk's data.
        if (data.size() < at + size + 2)
            return -1;
        at += size + 2;
    }
}

// Keeps no state between calls: callers pass the whole buffer again each time more bytes arrive.
// The order of the checks matters, as a bodiless answer may still state a length, and chunked
// framing outranks Content-Length.
Framing frame(const QByteArray &data, bool answer, bool headRequest)
{
    Framing f;
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return f;
    f.headEnd = headEnd + 4;
    const QByteArray head = data.left(headEnd);
    f.closes = hasHeaderValue(head, "connection", "close");
    if (answer) {
        // "HTTP/1.1 " takes 9 characters, so the three digits of the status start at index 9.
        const int status = head.mid(9, 3).toInt();
        // The answer to a HEAD request can announce a length without sending a body; waiting for
        // those bytes would hang.
        if (headRequest || (status >= 100 && status < 200) || status == 204 || status == 304) {
            f.end = f.headEnd;
            return f;
        }
    }
    if (hasHeaderValue(head, "transfer-encoding", "chunked")) {
        f.end = chunkedEnd(data, f.headEnd);
        return f;
    }
    if (const std::optional<qint64> length = contentLength(head)) {
        // The buffer may run past the end; clientReadable keeps the surplus for the next request,
        // upstreamReadable cuts it off.
        if (data.size() >= f.headEnd + *length)
            f.end = f.headEnd + *length;
        return f;
    }
    if (answer) {
        f.untilClose = true;
        return f;
    }
    f.end = f.headEnd; // a request without a length has no body
    return f;
}

// The length is computed from the body, so the client can tell where the answer ends and keep
// using the connection.
QByteArray canned(int status, const QByteArray &reason, const QByteArray &type, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + type
           + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray cannedAnswer(FaultProxy::Fault fault)
{
    switch (fault) {
    case FaultProxy::Status500:
        return canned(500, "Internal Server Error", "application/json", R"({"error":"Injected failure."})");
    case FaultProxy::Status503:
        return canned(503, "Service Unavailable", "text/html", "<html><body><h1>503 Service Unavailable</h1></body></html>");
    case FaultProxy::Status401:
        return canned(401, "Unauthorized", "application/json", R"({"error":"Session expired."})");
    default:
        return canned(502, "Bad Gateway", "text/html", "<html><body><h1>502 Bad Gateway</h1></body></html>");
    }
}

struct Weight
{
    FaultProxy::Fault fault;
    int weight;
};

// How often each fault comes, among the requests that meet one.
constexpr Weight kWeights[] = {
    {FaultProxy::Delay, 20},      {FaultProxy::StallRequest, 4}, {FaultProxy::StallAnswer, 4},
    {FaultProxy::ResetBefore, 12}, {FaultProxy::ResetAfter, 12}, {FaultProxy::CutAnswer, 12},
    {FaultProxy::Status500, 8},   {FaultProxy::Status502, 8},    {FaultProxy::Status503, 8},
    {FaultProxy::Status401, 2},   {FaultProxy::LostAnswer, 10},
};
// The weights above add up to 100. A long poll therefore draws from 140, and about 29 in 100 of
// its faults are reorderings.
constexpr int kReorderWeight = 40; // only long polls

} // namespace

// One client socket paired with its own socket to the service, plus the state of the request in
// progress. The socket pointers turn null once a socket is deleted, hence the checks before use.
struct FaultProxy::Connection
{
    // New client bytes are parsed only in Reading, and the service's bytes only in Forwarded. In
    // Holding the request waits for the timer, for enough other answers, or for the client to
    // leave.
    enum Stage { Reading, Delaying, Forwarded, Holding };
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> upstream;
    QByteArray in;       // client bytes not yet taken as a request
    QByteArray request;  // the request being handled, whole
    QByteArray answer;   // upstream bytes of its answer
    bool headRequest = false;
    bool closeAfter = false;
    QString kind;
    // Counts from 0 among the requests of the same kind; together with kind it fixes all draws for
    // this request.
    quint64 sequence = 0;
    Fault fault = None;
    Stage stage = Reading;
    int holdFor = 0;     // a held long-poll answer goes after this many others
    // Being non-empty marks the connection as one whose answer waits to be released.
    QByteArray held;
    QTimer timer;
};

FaultProxy::FaultProxy(quint64 seed, QObject *parent)
    : QObject(parent)
    , m_seed(seed)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FaultProxy::accept);
}

FaultProxy::~FaultProxy()
{
    // Closing only queues the deletion, which will not run once this object is gone, so the closed
    // connections are deleted right after.
    dropConnections();
    qDeleteAll(m_closed);
}

bool FaultProxy::listen()
{
    // Port 0 lets the system choose a free port, so origin() is useful only after this has
    // succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString FaultProxy::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FaultProxy::dropConnections()
{
    // A copy, because close() removes entries from m_connections during the loop.
    const QList<Connection *> all = m_connections;
    for (Connection *c : all)
        close(c);
}

// Drops the query and turns each run of digits into one '#', so "/a/12/b7?x=1" becomes "/a/#/b#".
// Requests that differ only in such numbers share one sequence.
QString FaultProxy::kindOf(const QByteArray &path)
{
    QString kind;
    const QByteArray bare = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
    for (qsizetype i = 0; i < bare.size(); ++i) {
        // The cast matters: std::isdigit is undefined for negative values, which a plain char may
        // hold.
        if (std::isdigit(uchar(bare[i]))) {
            while (i + 1 < bare.size() && std::isdigit(uchar(bare[i + 1])))
                ++i;
            kind += u'#';
        } else {
            kind += QLatin1Char(bare[i]);
        }
    }
    return kind;
}

QString FaultProxy::faultName(Fault fault)
{
    // Indexed by the enum's value, so the names must stay in the order of Fault.
    static const QStringList names{QStringLiteral("none"),         QStringLiteral("delay"),
                                   QStringLiteral("stall-request"), QStringLiteral("stall-answer"),
                                   QStringLiteral("reset-before"),  QStringLiteral("reset-after"),
                                   QStringLiteral("cut-answer"),    QStringLiteral("500"),
                                   QStringLiteral("502"),           QStringLiteral("503"),
                                   QStringLiteral("401"),           QStringLiteral("lost-answer"),
                                   QStringLiteral("reorder-wait")};
    return names.value(fault);
}

// Depends only on the seed, the kind, the number within the kind and the salt, so how requests of
// different kinds interleave changes nothing. Salt 0 decides whether a fault comes, 1 which one, 2
// its size or length.
quint64 FaultProxy::draw(const QString &kind, quint64 k, quint64 salt) const
{
    return mix(mix(m_seed ^ textHash(kind)) ^ mix(k * 0x9e3779b97f4a7c15ULL + salt));
}

FaultProxy::Fault FaultProxy::faultFor(const QString &kind, quint64 k) const
{
    if (m_rate <= 0)
        return None;
    // An empty list means every kind may meet a fault; otherwise the kind must start with one of
    // the entries.
    if (!m_faulted.isEmpty()
        && std::none_of(m_faulted.begin(), m_faulted.end(), [&](const QString &p) { return kind.startsWith(p); }))
        return None;
    const bool wait = kind.startsWith(QStringLiteral("/api/native/wait/"));
    // Long polls are few and slow; they meet a fault twice as often.
    const double rate = wait ? std::min(1.0, m_rate * 2) : m_rate;
    // The top 53 bits, as many as a double holds exactly, divided by 2^53 give a value from 0 to
    // just below 1. A rate of 1 therefore faults every request.
    if (double(draw(kind, k, 0) >> 11) / double(1ULL << 53) >= rate)
        return None;
    int total = wait ? kReorderWeight : 0;
    for (const Weight &w : kWeights)
        total += w.weight;
    int pick = int(draw(kind, k, 1) % quint64(total));
    if (wait) {
        if (pick < kReorderWeight)
            return ReorderWait;
        pick -= kReorderWeight;
    }
    // Walks the weights, subtracting those passed. A pick of 25 leaves 5 after Delay and 1 after
    // StallRequest, which is below 4, so StallAnswer is chosen.
    for (const Weight &w : kWeights) {
        if (pick < w.weight)
            return w.fault;
        pick -= w.weight;
    }
    return None;
}

QString FaultProxy::countsText() const
{
    QStringList parts;
    for (int f = Delay; f < FaultKinds; ++f)
        if (m_counts[f])
            parts.append(faultName(Fault(f)) + u' ' + QString::number(m_counts[f]));
    return QStringLiteral("requests %1; faults: %2").arg(m_requests).arg(parts.isEmpty() ? QStringLiteral("none")
                                                                                          : parts.join(QStringLiteral(", ")));
}

void FaultProxy::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *c = new Connection;
        c->client = socket;
        c->timer.setSingleShot(true);
        m_connections.append(c);
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { clientReadable(c); });
        connect(socket, &QTcpSocket::disconnected, this, [this, c] {
            if (m_connections.contains(c))
                close(c);
        });
    }
}

void FaultProxy::clientReadable(Connection *c)
{
    if (!c->client)
        return;
    c->in += c->client->readAll();
    // Bytes that arrive while a request is in progress stay in c->in until finishRequest calls
    // back here.
    if (c->stage != Connection::Reading)
        return;
    const Framing f = frame(c->in, false, false);
    if (f.end < 0)
        return;
    c->request = c->in.left(f.end);
    c->in.remove(0, f.end);
    c->closeAfter = f.closes;
    startRequest(c);
}

void FaultProxy::startRequest(Connection *c)
{
    const qsizetype lineEnd = c->request.indexOf("\r\n");
    const QList<QByteArray> line = c->request.left(lineEnd).split(' ');
    c->headRequest = line.value(0) == "HEAD";
    c->kind = kindOf(line.value(1));
    c->sequence = m_sequence[c->kind]++;
    c->fault = faultFor(c->kind, c->sequence);
    ++m_requests;
    count(c->fault);
    // Drops the timeout handler of an earlier request, which would otherwise fire along with the
    // new one.
    c->timer.disconnect();
    switch (c->fault) {
    case Delay:
        c->stage = Connection::Delaying;
        connect(&c->timer, &QTimer::timeout, this, [this, c] { forward(c); });
        // The remainder runs from 0 to 1899, so the delay is 100 to 1999 ms.
        c->timer.start(int(100 + draw(c->kind, c->sequence, 2) % 1900));
        return;
    case StallRequest:
        c->stage = Connection::Holding;
        connect(&c->timer, &QTimer::timeout, this, [this, c] { close(c); });
        c->timer.start(kStallLimitMs);
        return;
    // The service has not seen the request here, unlike with ResetAfter, where it has already
    // answered.
    case ResetBefore:
        close(c);
        return;
    case Status500:
    case Status502:
    case Status503:
    case Status401:
        deliver(c, cannedAnswer(c->fault));
        finishRequest(c);
        return;
    // Faults that concern the answer are forwarded like faultless requests; answered() applies
    // them.
    default:
        forward(c);
    }
}

void FaultProxy::forward(Connection *c)
{
    // The connection to the service is reused between requests and replaced only once it is down.
    if (!c->upstream || c->upstream->state() == QAbstractSocket::UnconnectedState) {
        if (c->upstream)
            c->upstream->deleteLater();
        c->upstream = new QTcpSocket(this);
        connect(c->upstream, &QTcpSocket::readyRead, this, [this, c] { upstreamReadable(c); });
        // The captured socket tells a late signal of a replaced connection from one of the current
        // connection.
        connect(c->upstream, &QTcpSocket::disconnected, this, [this, c, socket = c->upstream] {
            if (!m_connections.contains(c) || c->upstream != socket)
                return;
            if (c->stage == Connection::Forwarded) {
                // The service went away mid-answer (or never answered).
                const Framing f = frame(c->answer, true, c->headRequest);
                // For an answer without a stated length the disconnect is the regular end, so it
                // is passed on; any other answer is incomplete here.
                if (f.untilClose && f.headEnd >= 0) {
                    c->closeAfter = true;
                    answered(c);
                } else {
                    close(c);
                }
            }
        });
        connect(c->upstream, &QTcpSocket::errorOccurred, this, [this, c, socket = c->upstream] {
            if (m_connections.contains(c) && c->upstream == socket && c->stage == Connection::Forwarded
                && socket->state() != QAbstractSocket::ConnectedState)
                close(c); // refused: the service is down
        });
        c->upstream->connectToHost(QHostAddress::LocalHost, m_upstream);
    }
    c->stage = Connection::Forwarded;
    c->answer.clear();
    // The socket may still be connecting; it buffers the bytes and sends them once connected.
    c->upstream->write(c->request);
}

void FaultProxy::upstreamReadable(Connection *c)
{
    if (!c->upstream)
        return;
    c->answer += c->upstream->readAll();
    if (c->stage != Connection::Forwarded)
        return;
    const Framing f = frame(c->answer, true, c->headRequest);
    if (f.end < 0)
        return;
    c->answer.truncate(f.end);
    c->closeAfter = c->closeAfter || f.closes;
    answered(c);
}

// By now the service has handled the request, so whatever happens to the answer, its effects there
// stand.
void FaultProxy::answered(Connection *c)
{
    const QByteArray answer = c->answer;
    c->answer.clear();
    switch (c->fault) {
    case StallAnswer:
        c->stage = Connection::Holding;
        connect(&c->timer, &QTimer::timeout, this, [this, c] { close(c); });
        c->timer.start(kStallLimitMs);
        return;
    case ResetAfter:
        close(c);
        return;
    case CutAnswer: {
        const Framing f = frame(answer, true, c->headRequest);
        const qsizetype body = answer.size() - f.headEnd;
        // The cut always loses at least one byte: with a head of 200 bytes and a body of 50 it
        // falls between 200 and 249. Without a body it falls inside the head.
        const qsizetype cut = body > 0 ? f.headEnd + qsizetype(draw(c->kind, c->sequence, 2) % quint64(body))
                                       : qsizetype(draw(c->kind, c->sequence, 2) % quint64(std::max<qsizetype>(f.headEnd, 1)));
        if (c->client)
            c->client->write(answer.left(cut));
        // This must come before the abort below. That makes the service's socket report its
        // disconnect, and in Forwarded the handler would close the client abruptly, losing the
        // bytes just written.
        c->stage = Connection::Holding;
        // The bytes leave before the connection closes.
        if (c->client)
            c->client->disconnectFromHost();
        if (c->upstream)
            c->upstream->abort();
        return;
    }
    case LostAnswer:
        deliver(c, cannedAnswer(Status502));
        finishRequest(c);
        return;
    case ReorderWait:
        c->held = answer;
        // One to three other answers have to go first.
        c->holdFor = int(1 + draw(c->kind, c->sequence, 2) % 3);
        c->stage = Connection::Holding;
        connect(&c->timer, &QTimer::timeout, this, [this, c] {
            c->holdFor = 0;
            answerReleased();
        });
        c->timer.start(kReorderLimitMs);
        return;
    default:
        deliver(c, answer);
        finishRequest(c);
    }
}

void FaultProxy::deliver(Connection *c, const QByteArray &answer)
{
    if (c->client)
        c->client->write(answer);
    // Long-poll answers held back go once enough others have gone before them.
    for (Connection *other : std::as_const(m_connections))
        if (other != c && other->stage == Connection::Holding && !other->held.isEmpty() && other->holdFor > 0)
            --other->holdFor;
    // Queued, so the caller can finish with c first, and so a release, which delivers in turn,
    // does not recurse into this method.
    QMetaObject::invokeMethod(this, &FaultProxy::answerReleased, Qt::QueuedConnection);
}

void FaultProxy::answerReleased()
{
    // A copy with a fresh lookup for each entry, because finishing a request can close connections
    // and change the list.
    const QList<Connection *> all = m_connections;
    for (Connection *c : all) {
        if (!m_connections.contains(c) || c->held.isEmpty() || c->holdFor > 0)
            continue;
        // Emptied before delivery, so that a later release does not send the same answer twice.
        const QByteArray held = std::exchange(c->held, QByteArray());
        c->timer.stop();
        deliver(c, held);
        finishRequest(c);
    }
}

void FaultProxy::finishRequest(Connection *c)
{
    if (!m_connections.contains(c))
        return;
    c->timer.stop();
    c->timer.disconnect();
    // Set before any disconnect below, so that the service's socket going down is not taken for a
    // failure mid-answer.
    c->stage = Connection::Reading;
    if (c->closeAfter) {
        // A graceful disconnect still sends what was written; the client's disconnected signal
        // then leads to close().
        if (c->client)
            c->client->disconnectFromHost();
        if (c->upstream)
            c->upstream->disconnectFromHost();
        return;
    }
    // A request that came in meanwhile (pipelined) is next.
    if (!c->in.isEmpty())
        QMetaObject::invokeMethod(this, [this, c] {
            if (m_connections.contains(c))
                clientReadable(c);
        }, Qt::QueuedConnection);
}

void FaultProxy::close(Connection *c)
{
    // Makes a second call for the same connection harmless, as several signals can lead here.
    if (!m_connections.removeOne(c))
        return;
    c->timer.stop();
    for (const QPointer<QTcpSocket> &socket : {c->client, c->upstream}) {
        if (!socket)
            continue;
        // Aborting emits disconnected at once, so the handlers are removed first to keep them from
        // running during the clean-up.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    // Later: this may run inside the connection's own timer signal.
    if (m_closed.isEmpty())
        QMetaObject::invokeMethod(this, [this] { qDeleteAll(std::exchange(m_closed, {})); }, Qt::QueuedConnection);
    // Appended after the emptiness check, so one queued deletion serves all connections closed
    // before it runs.
    m_closed.append(c);
}
