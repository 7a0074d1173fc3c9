#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>

#include <functional>
#include <memory>

// A request copied out of QtHttpServer, so it can outlive the handler call
// (long polls, stalled faults).
struct HttpRequest
{
    QByteArray method;
    QString path;
    // Query items decoded as a web server reads them: "%XX" is a byte, "+" is a space.
    QList<std::pair<QString, QString>> query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHostAddress peer;

    QByteArray header(const QByteArray &name) const;
    bool hasQueryItem(const QString &name) const;
    QString queryValue(const QString &name) const;
    // True when the body is declared as JSON ("application/json", parameters allowed).
    bool isJson() const;
    bool isLoopbackPeer() const;
};

// Decodes a raw query string ("a=1&b=x%2By"): linear, no pattern matching.
QList<std::pair<QString, QString>> decodeQuery(const QByteArray &raw);

// The clock whose time every answer's Date header gives (the service's own,
// which tests move forward); the system clock until one is set.
void setAnswerClock(std::function<qint64()> nowMs);

// Writes one HTTP/1.1 answer on the connection; safe to keep and use later, it
// does nothing once the client has gone or an answer was already written.
class Reply
{
public:
    Reply() : Reply(nullptr, false) {}
    Reply(QTcpSocket *socket, bool closeAfter);

    bool isAlive() const;
    void json(int status, const QJsonObject &body);
    // extraHeaders: complete "Name: value\r\n" lines, already free of outside line breaks.
    void raw(int status, const QByteArray &contentType, const QByteArray &body, const QByteArray &extraHeaders = {});
    void error(int status, const QString &message);
    // Closes the TCP connection without answering.
    void drop();

private:
    struct State
    {
        QPointer<QTcpSocket> socket;
        bool closeAfter = false;
        bool answered = false;
    };
    std::shared_ptr<State> m_state;
};

class HttpFrontend : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<void(HttpRequest &&request, Reply reply)>;
    explicit HttpFrontend(Handler handler, QObject *parent = nullptr);

    // Listens behind a guard that refuses oversized requests from their headers,
    // before QtHttpServer buffers any body. Returns the port, 0 on failure.
    quint16 listenGuarded(const QHostAddress &address, quint16 port, qint64 maxBodyBytes);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
};
