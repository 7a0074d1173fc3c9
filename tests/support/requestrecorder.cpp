/*
 * Answers loopback HTTP requests with canned content and logs what was asked. The constructor
 * connects each accepted socket to read(), which gathers bytes in m_buffers until the headers are
 * complete, then appends to requests, writes the answer and closes. base() gives the address to
 * aim at, while received() and paths() search that log, so they see a request only once the event
 * loop has run read().
 */
#include "requestrecorder.h"

#include <QTcpSocket>

RequestRecorder::RequestRecorder()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    });
}

QString RequestRecorder::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

bool RequestRecorder::received(const QString &path) const
{
    for (const Request &r : requests)
        if (r.path == path)
            return true;
    return false;
}

QStringList RequestRecorder::paths(const QString &prefix) const
{
    QStringList out;
    for (const Request &r : requests)
        if (r.path.startsWith(prefix))
            out << r.path;
    return out;
}

void RequestRecorder::read(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // A head may arrive in pieces; the part so far stays in m_buffers and the next readyRead adds
    // to it.
    if (end < 0)
        return;
    QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.takeFirst().trimmed().split(' ');
    Request request{first.value(0), QString::fromLatin1(first.value(1)), {}};
    // The whole line is lowered, values included, so a check on a header value must be lower case
    // too.
    for (const QByteArray &line : lines)
        request.headerLines << line.trimmed().toLower();
    requests << request;
    static const QByteArray gif = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
    const bool css = request.path.endsWith(QStringLiteral(".css"));
    const QByteArray body = css ? QByteArray("p{}") : gif;
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + QByteArray(css ? "text/css" : "image/gif")
                  + "\r\nSet-Cookie: tracker=1; Path=/\r\nCache-Control: no-store\r\nConnection: close\r\n"
                  + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket->disconnectFromHost();
    m_buffers.remove(socket);
}
