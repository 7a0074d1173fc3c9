#pragma once

#include <QTcpServer>

// QtHttpServer 6.4 reads a whole request body into memory before any handler
// runs and offers no size limit. This server hands out sockets whose incoming
// bytes are looked at first (the guard's readyRead connection comes before the
// HTTP server's): a request whose headers declare a body over the limit, or a
// body of unknown length, is answered at once and its bytes are dropped unread
// by the HTTP server.
class GuardedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    GuardedTcpServer(qint64 maxBodyBytes, QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    qint64 m_maxBodyBytes;
};
