/*
 * Turns each request parsed by Qt's HTTP server into a self-contained copy, passes it to a single
 * handler and writes the answer to the socket by hand. listenGuarded() has to succeed before
 * requests arrive; handleRequest() then pairs each copy with a Reply. Copies of a Reply share one
 * state, so the first answer or drop through any of them settles the request and later attempts do
 * nothing. The JSON and error answers all end in raw(), which takes its Date header from a clock
 * shared by the whole process.
 */
#include "http.h"

#include "requestguard.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QLocale>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    using M = QHttpServerRequest::Method;
    switch (method) {
    case M::Get: return "GET";
    case M::Post: return "POST";
    case M::Put: return "PUT";
    case M::Delete: return "DELETE";
    case M::Head: return "HEAD";
    case M::Options: return "OPTIONS";
    case M::Patch: return "PATCH";
    default: return "OTHER";
    }
}

} // namespace

// The first match wins when a header is repeated; an absent header and an empty one both come back
// empty.
QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return {};
}

// Tells "?a" from a missing "a", for which queryValue() returns the same empty text.
bool HttpRequest::hasQueryItem(const QString &name) const
{
    for (const auto &item : query)
        if (item.first == name)
            return true;
    return false;
}

QString HttpRequest::queryValue(const QString &name) const
{
    for (const auto &item : query)
        if (item.first == name)
            return item.second;
    return {};
}

bool HttpRequest::isJson() const
{
    const QByteArray type = header("content-type");
    const qsizetype semicolon = type.indexOf(';');
    // Parameters are cut off first, so "Application/JSON; charset=utf-8" matches; a missing header
    // does not.
    return type.first(semicolon < 0 ? type.size() : semicolon).trimmed().toLower() == "application/json";
}

QList<std::pair<QString, QString>> decodeQuery(const QByteArray &raw)
{
    auto decode = [](QByteArray part) {
        // Plus signs must become spaces before the percent escapes are decoded, or an escaped plus
        // would be lost: "a+b%2Bc" gives "a b+c".
        part.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
    };
    QList<std::pair<QString, QString>> items;
    // Splitting comes before decoding, so an escaped "%26" or "%3D" stays inside its name or
    // value. Repeated names are kept in order, and the lookups take the first.
    for (const QByteArray &pair : raw.split('&')) {
        if (pair.isEmpty())
            continue;
        // Only the first "=" separates: "a=b=c" gives the name "a" and the value "b=c".
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            items.append({decode(pair), QString()});
        else
            items.append({decode(pair.first(equals)), decode(pair.mid(equals + 1))});
    }
    return items;
}

bool HttpRequest::isLoopbackPeer() const
{
    if (peer.isLoopback())
        return true;
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    return mapped && QHostAddress(v4).isLoopback();
}

namespace {

std::function<qint64()> &answerClock()
{
    static std::function<qint64()> clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return clock;
}

// An IMF-fixdate (RFC 9110): "Sun, 06 Nov 1994 08:49:37 GMT".
QByteArray httpDate(qint64 ms)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    // The C locale keeps day and month names English whatever the system language; the time is
    // already UTC, so " GMT" is simply appended.
    return QLocale::c().toString(when, u"ddd, dd MMM yyyy hh:mm:ss"_s).toLatin1() + " GMT";
}

} // namespace

// Replaces the clock for every later answer; nowMs must hold a callable, because raw() calls it
// unchecked.
void setAnswerClock(std::function<qint64()> nowMs)
{
    answerClock() = std::move(nowMs);
}

Reply::Reply(QTcpSocket *socket, bool closeAfter)
    : m_state(std::make_shared<State>())
{
    m_state->socket = socket;
    m_state->closeAfter = closeAfter;
}

bool Reply::isAlive() const
{
    return !m_state->answered && m_state->socket
           && m_state->socket->state() == QAbstractSocket::ConnectedState;
}

void Reply::raw(int status, const QByteArray &contentType, const QByteArray &body, const QByteArray &extraHeaders)
{
    if (!isAlive())
        return;
    // Set before writing, so another copy of this Reply is turned away by the check above.
    m_state->answered = true;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    head += "Content-Type: " + contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\n";
    head += "Date: " + httpDate(answerClock()()) + "\r\n";
    // Inserted as is: each extra header line must bring its own "\r\n", or it would run into what
    // follows.
    head += extraHeaders;
    if (m_state->closeAfter)
        head += "Connection: close\r\n";
    head += "\r\n";
    QTcpSocket *socket = m_state->socket;
    // An answer goes out whole at once: with Nagle's algorithm its last part would
    // wait for the client's delayed acknowledgement (40 ms on Linux).
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->write(head);
    socket->write(body);
    // Closes only after the buffered bytes are sent, unlike abort() in drop(), which discards
    // them.
    if (m_state->closeAfter)
        socket->disconnectFromHost();
}

void Reply::json(int status, const QJsonObject &body)
{
    raw(status, "application/json", QJsonDocument(body).toJson(QJsonDocument::Compact));
}

void Reply::error(int status, const QString &message)
{
    json(status, QJsonObject{{u"error"_s, message}});
}

void Reply::drop()
{
    if (!isAlive())
        return;
    m_state->answered = true;
    m_state->socket->abort();
}

HttpFrontend::HttpFrontend(Handler handler, QObject *parent)
    : QAbstractHttpServer(parent), m_handler(std::move(handler))
{
}

// Returns the port actually bound, which matters when port is 0 and the system picks one; 0 means
// listening failed.
quint16 HttpFrontend::listenGuarded(const QHostAddress &address, quint16 port, qint64 maxBodyBytes)
{
    auto *server = new GuardedTcpServer(maxBodyBytes, this);
    if (!server->listen(address, port)) {
        delete server;
        return 0;
    }
    bind(server);
    return server->serverPort();
}

bool HttpFrontend::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    HttpRequest copy;
    copy.method = methodName(request.method());
    copy.path = request.url().path();
    // The query is taken still encoded, since decodeQuery() has to see the real separators before
    // unescaping.
    copy.query = decodeQuery(request.url().query(QUrl::FullyEncoded).toLatin1());
    copy.headers = request.headers();
    copy.body = request.body();
    copy.peer = socket->peerAddress();
    // Must be read before copy is moved into the handler on the next statement.
    const bool closeAfter = copy.header("connection").compare("close", Qt::CaseInsensitive) == 0;
    m_handler(std::move(copy), Reply(socket, closeAfter));
    return true;
}

void HttpFrontend::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    Reply(socket, false).error(404, u"Not found."_s);
}
