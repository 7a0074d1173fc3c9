/*
 * Checks request sizes on each accepted connection before the HTTP server consumes the bytes.
 * GuardedTcpServer gives every socket a RequestGuard, which peeks at incoming data and alternates
 * between header and body as the declared lengths dictate. A request it cannot accept moves it to
 * Refused for good: the guard writes the answer itself, discards what still arrives and closes the
 * connection.
 */
#include "requestguard.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
// Beyond this a refused body is not drained; the connection is closed instead.
constexpr qint64 kMaxDrainBytes = 256LL * 1024 * 1024;

// Follows request boundaries on one connection from the declared lengths.
class RequestGuard : public QObject
{
public:
    RequestGuard(QTcpSocket *socket, qint64 maxBodyBytes)
        : QObject(socket), m_socket(socket), m_max(maxBodyBytes)
    {
        connect(socket, &QTcpSocket::readyRead, this, &RequestGuard::inspect);
    }

private:
    enum class State { Header, Body, Refused };

    // Peeking leaves the bytes for the HTTP server. The count relies on the socket being emptied
    // before the next readyRead, since bytes left there would be peeked and counted again.
    void inspect()
    {
        if (m_state == State::Refused) {
            drain(m_socket->bytesAvailable());
            return;
        }
        const QByteArray chunk = m_socket->peek(m_socket->bytesAvailable());
        qsizetype pos = 0;
        while (pos < chunk.size()) {
            if (m_state == State::Body) {
                // A chunk may end one request and begin another: with 10 body bytes outstanding
                // and 25 at hand, 10 are taken and the other 15 are read as the next header.
                const qint64 take = qMin<qint64>(m_remaining, chunk.size() - pos);
                m_remaining -= take;
                pos += take;
                if (m_remaining == 0)
                    m_state = State::Header;
                continue;
            }
            const qsizetype before = m_header.size();
            // The buffer stops at the limit plus the four bytes of the blank line, however large
            // the chunk is.
            m_header.append(chunk.constData() + pos, qMin<qsizetype>(chunk.size() - pos, kMaxHeaderBytes + 4 - before));
            // The end mark may be split between chunks, so the search starts three bytes before
            // the new data.
            const qsizetype end = m_header.indexOf("\r\n\r\n", qMax<qsizetype>(0, before - 3));
            if (end < 0) {
                if (m_header.size() > kMaxHeaderBytes)
                    refuse(431, u"Request headers too large."_s, 0);
                return;
            }
            // Counts just this chunk's share of the header: with 100 bytes buffered before and the
            // mark at 98, two bytes of the chunk belong to it.
            pos += end + 4 - before;
            const QByteArray header = m_header.first(end);
            m_header.clear();
            if (!startBody(header, chunk.size() - pos))
                return;
        }
    }

    // Reads the framing headers; false when the request was refused.
    bool startBody(const QByteArray &header, qint64 alreadyHere)
    {
        qint64 length = 0;
        bool chunked = false;
        for (const QByteArray &line : header.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.first(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool ok = false;
                const qint64 parsed = value.toLongLong(&ok);
                if (!ok || parsed < 0 || (length != 0 && parsed != length)) {
                    refuse(400, u"The request could not be read."_s, 0);
                    return false;
                }
                length = parsed;
            } else if (name == "transfer-encoding" && value.toLower() != "identity") {
                chunked = true;
            }
        }
        if (chunked) {
            refuse(411, u"Send the request with a Content-Length."_s, 0);
            return false;
        }
        if (length > m_max) {
            // Body bytes already in the chunk are skipped by refuse(), which leaves the rest to
            // drain: 100 declared with 30 here leaves 70.
            refuse(413, u"Request too large."_s, length - alreadyHere);
            return false;
        }
        m_remaining = length;
        m_state = length > 0 ? State::Body : State::Header;
        return true;
    }

    // Answers at once and keeps reading the refused body without storing it,
    // so that the client, still sending, gets to read the answer.
    void refuse(int status, const QString &message, qint64 bodyLeft)
    {
        m_state = State::Refused;
        const QByteArray body = QJsonDocument(QJsonObject{{u"error"_s, message}}).toJson(QJsonDocument::Compact);
        const QByteArray reason = status == 413 ? "Payload Too Large"
                                  : status == 411 ? "Length Required"
                                  : status == 431 ? "Request Header Fields Too Large"
                                                  : "Bad Request";
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
                        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                        + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body);
        // Empties the socket before the HTTP server's own readyRead slot runs, so it finds nothing
        // of this request to read.
        m_socket->skip(m_socket->bytesAvailable());
        // Zero closes the connection at once, after the pending answer is sent. That covers bodies
        // too large to drain and the refusals that pass 0.
        m_remaining = bodyLeft > kMaxDrainBytes ? 0 : bodyLeft;
        if (m_remaining <= 0)
            m_socket->disconnectFromHost();
    }

    void drain(qint64 available)
    {
        m_remaining -= m_socket->skip(available);
        if (m_remaining <= 0)
            m_socket->disconnectFromHost();
    }

    QTcpSocket *m_socket;
    qint64 m_max;
    State m_state = State::Header;
    QByteArray m_header;
    // In Body, the bytes still to let through; in Refused, the bytes still to discard.
    qint64 m_remaining = 0;
};

} // namespace

GuardedTcpServer::GuardedTcpServer(qint64 maxBodyBytes, QObject *parent)
    : QTcpServer(parent), m_maxBodyBytes(maxBodyBytes)
{
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // The socket is the guard's parent, so both are destroyed together. The guard must exist
    // before the socket is handed out, or its slot would run too late.
    new RequestGuard(socket, m_maxBodyBytes);
    addPendingConnection(socket);
}
